#pragma once

#include "install/archive/ArchiveMemory.h"
#include "install/item/ItemVerifier.h"
#include "install/model/Format.h"
#include "install/model/Leftover.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

class InstalledState;

// Installs or uninstalls the product's item in each selected format's plug-in folder,
// one pass at a time on the machine. The window and the command line both run it.
class InstallPass final
{
public:
    enum class Mode
    {
        install,
        uninstall
    };

    enum class Outcome
    {
        skipped,
        succeeded,
        unchanged,  // already what the pass would make: nothing was written
        repaired,   // a modified item was replaced
        failed
    };

    struct Result
    {
        PerFormat<Outcome> outcomes { Outcome::skipped, Outcome::skipped, Outcome::skipped };
        PerFormat<juce::String> reasons;        // why each failed format failed, in plain words
        bool busy = false;                      // another pass held the lock beyond the wait: nothing was done
        PerFormat<std::vector<Leftover>> left;  // what the pass's clean-up had to leave, by format

        bool processedAny() const;
        bool allSucceeded() const;
    };

    // One format's archive, read in place, with the digest lines the build wrote beside it.
    struct Archive
    {
        const void* data = nullptr;
        size_t size = 0;
        ItemVerifier::Digests digests {};
        ArchiveMemory memory = ArchiveMemory::ordinary;
    };

    using Archives = PerFormat<Archive>;

    // settingsFolder holds the lock shared with every other pass; archives are what the pass
    // installs and verifies against, by format (the program passes the ones it carries).
    InstallPass (const juce::File& settingsFolder, const juce::String& productName,
                 const PerFormat<juce::File>& formatFolders, const Archives& archives);

    // With force false, an install leaves an intact item as it is (see ItemVerifier) and
    // reports a modified one it replaced as repaired; with force, it always reinstalls.
    // Under its lock it first finishes what interrupted passes left, once for every
    // format within cleanupTime.
    Result run (const PerFormat<bool>& selected, Mode, bool force = true) const;

    // What each selected format's item is, compared with the carried archive. Reads only,
    // and takes no lock.
    PerFormat<ItemVerifier::Report> verify (const PerFormat<bool>& selected) const;

    // Finishes what interrupted passes left behind, within cleanupTime for all formats.
    struct Cleanup
    {
        bool busy = false;                      // another pass held the lock: nothing was done
        PerFormat<std::vector<Leftover>> left;  // what had to stay, by format
    };

    Cleanup removeLeftovers() const;

    juce::RelativeTime cleanupTime { juce::RelativeTime::seconds (5.0) };

    juce::RelativeTime lockWait;

private:
    PerFormat<std::vector<Leftover>> removeLeftovers (const InstalledState&) const;
    PerFormat<ItemVerifier::Report> verify (const PerFormat<bool>& selected, const InstalledState&,
                                            ItemVerifier::Depth) const;

    const juce::File settingsFolder;
    const juce::String productName;
    const PerFormat<juce::File> folders;
    const Archives archives;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstallPass)
};
