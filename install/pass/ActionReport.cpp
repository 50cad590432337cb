/*
 * Builds an ActionReport, one entry per format, from the outcome of a status, verify or
 * install/uninstall pass, then renders it as text lines, JSON, clean-up lines and timestamped log
 * lines. ofStatus, ofVerify and ofPass fill the entries; asText, asJson, leftoversAsText and
 * asLogLines only read them, and the per-kind helpers above choose what each kind shows. Every
 * reason, difference and warning shown goes through shown, which removes control characters.
 */
#include "ActionReport.h"

#include "install/item/InstalledState.h"
#include "install/model/FormatFacts.h"
#include "install/scope/InstallScope.h"
#include "install/text/TextDecoding.h"

namespace
{
juce::String verdictOf (const ItemVerifier::Report& report)
{
    // unreadable leaves the switch and takes the return below, which also covers any value outside
    // the enumeration.
    switch (report.verdict)
    {
        case ItemVerifier::Verdict::intact: return "intact";
        case ItemVerifier::Verdict::modified: return "modified";
        case ItemVerifier::Verdict::notInstalled: return "not installed";
        case ItemVerifier::Verdict::unreadable: break;
    }

    return "cannot be verified";
}

// true or false for an item that is there, nothing (null) for one that is not.
juce::var intactOf (const ItemVerifier::Report& report)
{
    // Only an item that is there has an intact flag; every other verdict gives a void var, which
    // JSON writes as null.
    if (report.verdict == ItemVerifier::Verdict::intact || report.verdict == ItemVerifier::Verdict::modified)
        return report.verdict == ItemVerifier::Verdict::intact;

    return {};
}

juce::String wordFor (InstallPass::Outcome outcome)
{
    switch (outcome)
    {
        case InstallPass::Outcome::succeeded: return "ok";
        case InstallPass::Outcome::unchanged: return "unchanged";
        case InstallPass::Outcome::repaired: return "repaired";
        case InstallPass::Outcome::failed: return "failed";
        case InstallPass::Outcome::skipped: break;
    }

    return "skipped";
}

ActionReport reportFor (ActionReport::Kind kind, const juce::String& action, const InstallScope& scope,
                        const FoldersInForce& folders)
{
    ActionReport report;
    report.kind = kind;
    report.action = action;
    report.scope = scope.name();
    // Warnings are copied into every report, so each rendering can repeat them.
    report.warnings = folders.warnings;
    return report;
}

// An entry for a format of the report, with its target and the reason as the folders explain it.
ActionReport::Entry entryFor (Format format, const InstalledState& state, const FoldersInForce& folders,
                              const juce::String& reason)
{
    ActionReport::Entry entry;
    entry.format = format;
    entry.target = state.installTarget (format);
    // An empty reason stays empty, so because and the JSON leave it out; otherwise the no-folder
    // reason is replaced by the format's whyNone when that is known.
    entry.reason = reason.isEmpty() ? juce::String() : folders.reasonFor (format, reason);
    return entry;
}

juce::String nameOf (Format format)
{
    return FormatFacts::nameOf (format);
}

juce::String because (const ActionReport::Entry& entry)
{
    // A reason "x" gives " (x)"; no reason gives nothing.
    return entry.reason.isEmpty() ? juce::String() : " (" + ActionReport::shown (entry.reason) + ")";
}

juce::String leftAsItIs (const ActionReport::Entry& entry)
{
    return entry.leftAsItIs.isEmpty() ? juce::String()
                                      : " (a pass fails: " + ActionReport::shown (entry.leftAsItIs) + ")";
}

juce::String statusDetails (const ActionReport& report, const ActionReport::Entry& entry)
{
    // The verdict appears only for a status asked to verify and an item that is installed, for
    // example " [modified]".
    const auto verdict = report.verifyAsked && entry.installed ? " [" + entry.verdict + "]" : juce::String();
    return because (entry) + verdict + leftAsItIs (entry);
}

juce::String verifyDetails (const ActionReport::Entry& entry)
{
    // An unreadable folder has no item to point at, so its reason is shown in place of the path.
    if (entry.unreadable)
        return ActionReport::shown (entry.reason);

    const auto path = ActionReport::pathOf (entry.target);

    if (entry.differences.isEmpty())
        return path + leftAsItIs (entry);

    // With 5 differences named and 3 more counted this reads "a; b; c; d; e; and 3 more" inside
    // the parentheses.
    const auto further =
        entry.furtherDifferences > 0 ? "; and " + juce::String (entry.furtherDifferences) + " more" : juce::String();
    return path + " (" + ActionReport::shown (entry.differences.joinIntoString ("; ")) + further + ")"
         + leftAsItIs (entry);
}

// A pass's words for its verb: "installed", "uninstalled".
juce::String summaryOf (const ActionReport& report)
{
    const auto named = (int) report.entries.size();
    const auto failed = report.failures();

    // Each failed verify entry is one that is not intact, so with three entries and one modified
    // this reads "verified: 2 of 3 formats intact".
    if (report.kind == ActionReport::Kind::verify)
        return "verified: " + juce::String (named - failed) + " of " + juce::String (named) + " formats intact\n";

    // The verb takes "ed", so "install" reads "installed" and "uninstall" reads "uninstalled".
    if (failed == 0)
        return "done: " + juce::String (named) + " of " + juce::String (named) + " formats " + report.action + "ed\n";

    return "failed: " + juce::String (failed) + " of " + juce::String (named) + " formats could not be " + report.action
         + "ed\n";
}

juce::String lineOf (const ActionReport& report, const ActionReport::Entry& entry)
{
    const auto path = ActionReport::pathOf (entry.target);

    switch (report.kind)
    {
        case ActionReport::Kind::status:
            // The name is padded to 6 and the outcome to 22 characters, so the paths of all
            // formats start in one column.
            return nameOf (entry.format).paddedRight (' ', 6) + entry.outcome.paddedRight (' ', 22) + path
                 + statusDetails (report, entry);
        case ActionReport::Kind::verify:
            return nameOf (entry.format) + " " + entry.outcome + ": " + verifyDetails (entry);
        case ActionReport::Kind::pass: break;
    }

    // A pass line, for example "CLAP install failed: " followed by the reason, or by the path when
    // it did not fail.
    return nameOf (entry.format) + " " + report.action + " " + entry.outcome + ": "
         + (entry.failed ? ActionReport::shown (entry.reason) : path);
}

juce::String logOutcomeOf (const ActionReport& report, const ActionReport::Entry& entry)
{
    switch (report.kind)
    {
        case ActionReport::Kind::status: return entry.outcome + statusDetails (report, entry);
        case ActionReport::Kind::verify: return entry.outcome + ": " + verifyDetails (entry);
        case ActionReport::Kind::pass: break;
    }

    // The reason is left raw here; asLogLines passes the whole outcome through shown.
    return entry.failed ? "failed: " + entry.reason : entry.outcome;
}

juce::Array<juce::var> shownAll (const juce::StringArray& texts)
{
    juce::Array<juce::var> shownTexts;

    for (const auto& text : texts)
        shownTexts.add (ActionReport::shown (text));

    return shownTexts;
}

juce::var jsonOf (const ActionReport& report, const ActionReport::Entry& entry)
{
    // The DynamicObject is reference-counted and owned by the var it is wrapped in at the end.
    auto* object = new juce::DynamicObject();
    object->setProperty ("format", nameOf (entry.format));
    object->setProperty ("scope", report.scope);
    // shownPath, not pathOf, so JSON carries no "(no folder)" placeholder text.
    object->setProperty ("path", ActionReport::shownPath (entry.target));

    switch (report.kind)
    {
        case ActionReport::Kind::status:
            object->setProperty ("installed", entry.installed);
            object->setProperty ("version", entry.version);
            object->setProperty ("status", entry.outcome);

            // intact is present only when verifying was asked, and null for an item that is not
            // there.
            if (report.verifyAsked)
                object->setProperty ("intact", entry.intact);
            break;

        case ActionReport::Kind::verify:
            object->setProperty ("verdict", entry.outcome);
            object->setProperty ("intact", entry.intact);
            object->setProperty ("differences", shownAll (entry.differences));
            object->setProperty ("further_differences", entry.furtherDifferences);
            break;

        case ActionReport::Kind::pass:
            object->setProperty ("outcome", entry.outcome);
            object->setProperty ("changed", entry.changed);
            break;
    }

    if (entry.reason.isNotEmpty())
        object->setProperty ("reason", ActionReport::shown (entry.reason));

    if (entry.leftAsItIs.isNotEmpty())
        object->setProperty ("left_as_it_is", ActionReport::shown (entry.leftAsItIs));

    // The report's warnings are repeated in the object of every format.
    if (! report.warnings.isEmpty())
        object->setProperty ("warnings", shownAll (report.warnings));

    return juce::var (object);
}
}  // namespace

juce::String ActionReport::errorAsJson (const juce::String& word, const juce::String& message)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("error", word);
    object->setProperty ("message", shown (message));
    // The second argument puts the JSON on one line, which the newline then ends.
    return juce::JSON::toString (juce::var (object), true) + "\n";
}

juce::String ActionReport::shown (const juce::String& text)
{
    return TextDecoding::withoutControls (text);
}

// An item's path holds no name shown before, so it is shown one to one, but for the
// separators of Windows, where no name holds a backslash.
juce::String ActionReport::shownPath (const juce::File& target)
{
    const auto path = target.getFullPathName();
    return juce::File::getSeparatorChar() == '\\' ? shown (path) : TextDecoding::escaped (path);
}

juce::String ActionReport::pathOf (const juce::File& target)
{
    // A default-constructed File stands for a format with no folder.
    return target == juce::File() ? juce::String ("(no folder)") : shownPath (target);
}

ActionReport ActionReport::ofStatus (const InstallScope& scope, const FoldersInForce& folders,
                                     const InstalledState& state, bool verifyAsked,
                                     const PerFormat<ItemVerifier::Report>& verified)
{
    auto report = reportFor (Kind::status, "status", scope, folders);
    report.verifyAsked = verifyAsked;

    for (auto format : allFormats)
    {
        // Every format gets an entry, whatever was selected; the target from the found state
        // replaces the install target entryFor set.
        const auto found = state.stateOf (format);
        auto entry = entryFor (format, state, folders, found.reason);
        entry.target = found.target;
        entry.outcome = found.status;
        entry.installed = found.installed;
        entry.version = found.version;
        // A report is read for every format, so the caller supplies one for each; a default Report
        // reads as not installed.
        entry.verdict = verdictOf (verified[format]);
        entry.intact = intactOf (verified[format]);
        entry.leftAsItIs = verified[format].leftAsItIs;
        report.entries.push_back (entry);
    }

    return report;
}

ActionReport ActionReport::ofVerify (const InstallScope& scope, const FoldersInForce& folders,
                                     const InstalledState& state, const PerFormat<bool>& wanted,
                                     const PerFormat<ItemVerifier::Report>& verified)
{
    auto report = reportFor (Kind::verify, "verify", scope, folders);

    for (auto format : allFormats)
    {
        // Only the wanted formats are reported on a verify.
        if (! wanted[format])
            continue;

        const auto& found = verified[format];
        auto entry = entryFor (format, state, folders, found.reason);
        entry.outcome = verdictOf (found);
        // Anything but intact counts as a failure, so an item that is not installed fails a verify
        // too.
        entry.failed = found.verdict != ItemVerifier::Verdict::intact;
        entry.unreadable = found.verdict == ItemVerifier::Verdict::unreadable;
        entry.intact = intactOf (found);
        entry.leftAsItIs = found.leftAsItIs;
        entry.differences = found.differences;
        entry.furtherDifferences = found.furtherDifferences;
        report.entries.push_back (entry);
    }

    return report;
}

ActionReport ActionReport::ofPass (const InstallScope& scope, const FoldersInForce& folders,
                                   const InstalledState& state, InstallPass::Mode mode, const PerFormat<bool>& wanted,
                                   const InstallPass::Result& result)
{
    auto report = reportFor (Kind::pass, mode == InstallPass::Mode::install ? "install" : "uninstall", scope, folders);

    // Leftovers are collected from every format, wanted or not.
    for (auto format : allFormats)
        for (const auto& leftover : result.left[format])
            report.leftovers.push_back ({ format, leftover.path, leftover.why });

    const auto busy = busyReason (scope);

    for (auto format : allFormats)
    {
        // When another pass held the lock, every wanted format counts as failed whatever its
        // recorded outcome.
        const auto outcome = result.busy && wanted[format] ? InstallPass::Outcome::failed : result.outcomes[format];

        // Skipped formats get no entry, so the summary counts only the formats that were acted on.
        if (outcome == InstallPass::Outcome::skipped)
            continue;

        // While busy, every entry, wanted or not, carries the busy reason in place of its own.
        auto entry = entryFor (format, state, folders, result.busy ? busy : result.reasons[format]);
        entry.outcome = wordFor (outcome);
        entry.failed = outcome == InstallPass::Outcome::failed;
        // unchanged and failed leave changed false; only a success or a repair changed the folder.
        entry.changed = outcome == InstallPass::Outcome::succeeded || outcome == InstallPass::Outcome::repaired;
        report.entries.push_back (entry);
    }

    return report;
}

juce::String ActionReport::busyReason (const InstallScope& scope)
{
    // For example "another install or uninstall is running (it holds /path/to/lock); nothing was
    // done".
    return "another install or uninstall is running (it holds " + pathOf (scope.lockFile()) + "); nothing was done";
}

int ActionReport::failures() const
{
    auto failed = 0;

    for (const auto& entry : entries)
        failed += entry.failed ? 1 : 0;

    return failed;
}

juce::String ActionReport::asText() const
{
    juce::String text;

    for (const auto& entry : entries)
        text << lineOf (*this, entry) << '\n';

    // Verify and pass texts end with the summary line; only status lists the warnings, one per
    // line.
    if (kind != Kind::status)
        return text + summaryOf (*this);

    for (const auto& warning : warnings)
        text << "warning: " << shown (warning) << '\n';

    return text;
}

juce::String ActionReport::asJson() const
{
    juce::Array<juce::var> formats;

    for (const auto& entry : entries)
        formats.add (jsonOf (*this, entry));

    return juce::JSON::toString (juce::var (formats), true) + "\n";
}

juce::String ActionReport::leftoversAsText() const
{
    juce::String text;

    for (const auto& leftover : leftovers)
        text << nameOf (leftover.format) << " clean-up left " << pathOf (leftover.path) << ": " << shown (leftover.why)
             << '\n';

    return text;
}

juce::String ActionReport::asLogLines (juce::Time when) const
{
    // ISO 8601 with its dividers, the same stamp on every line of this report.
    const auto time = when.toISO8601 (true);
    juce::String lines;

    // Each line reads "time word format path outcome", with the outcome passed through shown.
    const auto add = [&] (const juce::String& word, Format format, const juce::File& path, const juce::String& outcome)
    {
        lines << time << ' ' << word << ' ' << nameOf (format) << ' ' << pathOf (path) << ' ' << shown (outcome)
              << '\n';
    };

    // Warnings come first, then clean-up leftovers, then one line per entry under the report's
    // action word.
    for (const auto& warning : warnings)
        lines << time << " warning " << shown (warning) << '\n';

    for (const auto& leftover : leftovers)
        add ("cleanup", leftover.format, leftover.path, "left: " + leftover.why);

    for (const auto& entry : entries)
        add (action, entry.format, entry.target, logOutcomeOf (*this, entry));

    return lines;
}
