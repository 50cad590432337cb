#include "InstallPass.h"

#include "install/item/ArchiveInstaller.h"
#include "install/item/InstalledState.h"
#include "install/fs/PassLock.h"

#include <deque>
#include <future>
#include <optional>

namespace
{
struct FormatOutcome
{
    InstallPass::Outcome outcome;
    juce::String reason;
};

FormatOutcome outcomeOf (const juce::Result& result, InstallPass::Outcome onSuccess)
{
    return { result.wasOk() ? onSuccess : InstallPass::Outcome::failed, result.getErrorMessage() };
}

// verdict: what the unchanged test found the item to be; nothing when the install is forced.
FormatOutcome installOrUninstall (const juce::File& folder, const InstallPass::Archive& archive,
                                  const InstalledState& state, Format format, InstallPass::Mode mode,
                                  std::optional<ItemVerifier::Verdict> verdict)
{
    using Outcome = InstallPass::Outcome;
    ArchiveInstaller installer (folder, state.installedFileName (format));
    installer.removesLeftovers = false;

    if (mode == InstallPass::Mode::uninstall)
    {
        const auto wasThere = state.isFormatInstalled (format);
        return outcomeOf (installer.uninstall(), wasThere ? Outcome::succeeded : Outcome::unchanged);
    }

    if (verdict == ItemVerifier::Verdict::intact)
        return { Outcome::unchanged, {} };

    const auto done = verdict == ItemVerifier::Verdict::modified ? Outcome::repaired : Outcome::succeeded;
    return outcomeOf (installer.install (archive.data, archive.size, archive.memory), done);
}
}  // namespace

bool InstallPass::Result::processedAny() const
{
    return std::any_of (outcomes.begin(), outcomes.end(), [] (auto outcome) { return outcome != Outcome::skipped; });
}

bool InstallPass::Result::allSucceeded() const
{
    return ! busy
        && std::none_of (outcomes.begin(), outcomes.end(), [] (auto outcome) { return outcome == Outcome::failed; });
}

InstallPass::InstallPass (const juce::File& settings, const juce::String& name,
                          const PerFormat<juce::File>& formatFolders, const Archives& carried)
    : lockWait (PassLock::defaultWait()), settingsFolder (settings), productName (name), folders (formatFolders),
      archives (carried)
{
}

InstallPass::Result InstallPass::run (const PerFormat<bool>& selected, Mode mode, bool force) const
{
    Result result;
    const PassLock lock (settingsFolder, lockWait);

    // A lock that cannot even be made is no other pass at work: every named format fails
    // with the reason, and a retry would find the same.
    if (lock.problem().isNotEmpty())
    {
        for (auto format : allFormats)
        {
            if (selected[format])
            {
                result.outcomes[format] = Outcome::failed;
                result.reasons[format] = "cannot take the lock every install and uninstall shares: " + lock.problem();
            }
        }

        return result;
    }

    if (! lock.isHeld())
    {
        result.busy = true;
        return result;
    }

    const InstalledState state (productName, folders);
    result.left = removeLeftovers (state);

    // An install that leaves intact items as they are asks only intact-or-not, of all the
    // items at once, so that their files are hashed together on every core.
    PerFormat<std::optional<ItemVerifier::Verdict>> verdicts;

    if (mode == Mode::install && ! force)
    {
        const auto reports = verify (selected, state, ItemVerifier::Depth::intactOrNot);

        for (auto format : allFormats)
            if (selected[format])
                verdicts[format] = reports[format].verdict;
    }

    // The formats touch nothing of each other's, and inflating an archive is most of a
    // pass's time, so they run side by side on every core while the caller waits.
    // Where no thread can be had, a format runs when its outcome is asked for.
    PerFormat<std::future<FormatOutcome>> outcomes;

    for (auto format : allFormats)
    {
        if (selected[format])
            outcomes[format] =
                std::async (std::launch::async | std::launch::deferred, installOrUninstall, folders[format],
                            std::cref (archives[format]), std::cref (state), format, mode, verdicts[format]);
    }

    for (auto format : allFormats)
    {
        if (! outcomes[format].valid())
            continue;

        const auto outcome = outcomes[format].get();
        result.outcomes[format] = outcome.outcome;
        result.reasons[format] = outcome.reason;
    }

    return result;
}

PerFormat<ItemVerifier::Report> InstallPass::verify (const PerFormat<bool>& selected) const
{
    return verify (selected, InstalledState (productName, folders), ItemVerifier::Depth::everyDifference);
}

PerFormat<ItemVerifier::Report> InstallPass::verify (const PerFormat<bool>& selected, const InstalledState& state,
                                                     ItemVerifier::Depth depth) const
{
    std::deque<ItemVerifier> verifiers;
    std::vector<ItemVerifier::Request> requests;
    std::vector<Format> formats;

    for (auto format : allFormats)
    {
        if (! selected[format])
            continue;

        const auto& archive = archives[format];
        verifiers.emplace_back (folders[format], state.installedFileName (format));
        requests.push_back ({ &verifiers.back(), archive.data, archive.size, archive.digests });
        formats.push_back (format);
    }

    auto reports = ItemVerifier::verify (requests, depth);
    PerFormat<ItemVerifier::Report> result;

    for (size_t i = 0; i < formats.size(); ++i)
        result[formats[i]] = std::move (reports[i]);

    return result;
}

InstallPass::Cleanup InstallPass::removeLeftovers() const
{
    Cleanup cleanup;
    const PassLock lock (settingsFolder, lockWait);

    if (! lock.isHeld())
    {
        cleanup.busy = true;
        return cleanup;
    }

    cleanup.left = removeLeftovers (InstalledState (productName, folders));
    return cleanup;
}

PerFormat<std::vector<Leftover>> InstallPass::removeLeftovers (const InstalledState& state) const
{
    PerFormat<std::vector<Leftover>> left;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (auto format : allFormats)
    {
        ArchiveInstaller installer (folders[format], state.installedFileName (format));
        const auto spent =
            juce::RelativeTime::milliseconds ((juce::int64) (juce::Time::getMillisecondCounterHiRes() - started));
        installer.cleanupTime = juce::jmax (juce::RelativeTime(), cleanupTime - spent);
        left[format] = installer.removeLeftovers();
    }

    return left;
}
