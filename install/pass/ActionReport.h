#pragma once

#include "InstallPass.h"

#include <juce_core/juce_core.h>

#include <vector>

class InstallScope;
class InstalledState;
struct FoldersInForce;

// What one command found or did, format by format, and the one place that says it: as
// text for a person, as JSON for a script, and as lines for the log. Paths and reasons
// may carry names a folder's owner chose; every rendering escapes them, so that no name
// can add or change a line.
struct ActionReport
{
    enum class Kind
    {
        status,
        verify,
        pass
    };

    struct Entry
    {
        Format format = Format::VST3;
        juce::File target;
        juce::String outcome;     // status: the state as the screen shows it; verify: the verdict; pass: the outcome
        bool failed = false;      // a pass's format failed; verify: the item is not intact
        bool unreadable = false;  // verify: the item could not be compared, for the reason given
        bool changed = false;     // a pass installed, repaired or removed something
        juce::String reason;
        juce::var intact;      // true or false for an item that is there and was compared; void otherwise
        juce::String verdict;  // status --verify: the verdict of an installed item
        bool installed = false;
        juce::String version;
        juce::StringArray differences;
        int furtherDifferences = 0;  // verify: beyond the ones listed
        juce::String leftAsItIs;     // verify, status --verify: why a pass would leave the item as it is
    };

    // What a pass's clean-up had to leave, and in which format's folder.
    struct FormatLeftover
    {
        Format format = Format::VST3;
        juce::File path;
        juce::String why;
    };

    Kind kind = Kind::status;
    juce::String action;       // "status", "verify", "install" or "uninstall": the log's word
    juce::String scope;        // "machine" or "user"
    bool verifyAsked = false;  // status --verify
    std::vector<Entry> entries;
    std::vector<FormatLeftover> leftovers;
    juce::StringArray warnings;  // what was wrong beyond the formats (a settings file that cannot be read)

    // Each format's state, and with verifyAsked whether its item is intact.
    static ActionReport ofStatus (const InstallScope&, const FoldersInForce&, const InstalledState&, bool verifyAsked,
                                  const PerFormat<ItemVerifier::Report>& verified);

    // Each wanted format's comparison with the carried archive.
    static ActionReport ofVerify (const InstallScope&, const FoldersInForce&, const InstalledState&,
                                  const PerFormat<bool>& wanted, const PerFormat<ItemVerifier::Report>& verified);

    // What a pass did for each wanted format; a busy pass fails each with the same reason.
    static ActionReport ofPass (const InstallScope&, const FoldersInForce&, const InstalledState&, InstallPass::Mode,
                                const PerFormat<bool>& wanted, const InstallPass::Result&);

    // Why a pass did nothing while another held the scope's lock beyond the wait.
    static juce::String busyReason (const InstallScope&);

    int failures() const;

    juce::String asText() const;
    juce::String asJson() const;
    juce::String asLogLines (juce::Time) const;

    // The clean-up's leftovers as lines for a person.
    juce::String leftoversAsText() const;

    // The one JSON document of a run that did nothing: a stable word for scripts, and the
    // message a person reads.
    static juce::String errorAsJson (const juce::String& word, const juce::String& message);

    static juce::String shown (const juce::String& text);
    static juce::String shownPath (const juce::File& target);
    static juce::String pathOf (const juce::File& target);
};
