/*
 * Runs install, uninstall, verify and leftover clean-up passes over three plug-in formats whose
 * archives and digests are built into the program. run and the public removeLeftovers hold a
 * PassLock on the maker folder and report busy when it cannot be had, while verify takes no lock.
 * Each selected format goes to its own task, and the outcomes are gathered in index order. In run,
 * leftovers in all three folders are removed first, under one shared time budget, before any
 * format is touched.
 */
#include "InstallPass.h"

#include "ArchiveInstaller.h"
#include "BinaryData.h"
#include "InstalledState.h"
#include "PassLock.h"

#include <future>

namespace
{
struct Archive
{
    const char* data;
    size_t size;
    ItemVerifier::Digests digests;  // written beside the archive when it was made
};

// Index 0 is VST3 and 1 is CLAP. Any other index falls to AAX.
Archive archiveOf (int formatIndex)
{
    using namespace BinaryData;

    switch (formatIndex)
    {
        case 0: return { vst3_zip, (size_t) vst3_zipSize, { vst3_sha256, (size_t) vst3_sha256Size } };
        case 1: return { clap_zip, (size_t) clap_zipSize, { clap_sha256, (size_t) clap_sha256Size } };
        default: return { aax_zip, (size_t) aax_zipSize, { aax_sha256, (size_t) aax_sha256Size } };
    }
}

struct FormatOutcome
{
    InstallPass::Outcome outcome;
    juce::String reason;
};

FormatOutcome outcomeOf (const juce::Result& result, InstallPass::Outcome onSuccess)
{
    // An ok result carries an empty message, and a failed one carries its error message with the
    // outcome failed.
    return { result.wasOk() ? onSuccess : InstallPass::Outcome::failed, result.getErrorMessage() };
}

FormatOutcome installOrUninstall (const juce::File& folder, const InstalledState& state, int formatIndex,
                                  InstallPass::Mode mode, bool force)
{
    using Outcome = InstallPass::Outcome;
    const auto item = state.installedFileName (formatIndex);
    ArchiveInstaller installer (folder, item);
    // run removes leftovers for all formats before these tasks start, so each installer here skips
    // its own clean-up.
    installer.removesLeftovers = false;

    if (mode == InstallPass::Mode::uninstall)
    {
        // Uninstalling a format that was not installed is reported as unchanged rather than
        // succeeded.
        const auto wasThere = state.isFormatInstalled (formatIndex);
        return outcomeOf (installer.uninstall(), wasThere ? Outcome::succeeded : Outcome::unchanged);
    }

    const auto archive = archiveOf (formatIndex);
    auto done = Outcome::succeeded;

    // With force, the item is reinstalled without checking and reported as succeeded.
    if (! force)
    {
        const auto report = ItemVerifier (folder, item).verify (archive.data, archive.size, archive.digests);

        // An intact item is left untouched. A modified one is reinstalled and reported as
        // repaired, and any other verdict reinstalls with succeeded.
        if (report.verdict == ItemVerifier::Verdict::intact)
            return { Outcome::unchanged, {} };

        if (report.verdict == ItemVerifier::Verdict::modified)
            done = Outcome::repaired;
    }

    return outcomeOf (installer.install (archive.data, archive.size, ArchiveInstaller::ArchiveMemory::programImage),
                      done);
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

InstallPass::InstallPass (const juce::File& maker, const juce::String& name,
                          const std::array<juce::File, 3>& formatFolders)
    : lockWait (PassLock::defaultWait()), makerFolder (maker), productName (name), folders (formatFolders)
{
}

InstallPass::Result InstallPass::run (const std::array<bool, 3>& selected, Mode mode, bool force) const
{
    Result result;
    // The lock lives until return, so it covers the clean-up and the wait on every task.
    const PassLock lock (makerFolder, lockWait);

    if (! lock.isHeld())
    {
        result.busy = true;
        return result;
    }

    const InstalledState state (productName, folders);
    result.left = removeLeftovers (state);

    // The formats touch nothing of each other's, and inflating an archive is most of a
    // pass's time, so they run side by side on every core while the caller waits.
    // Where no thread can be had, a format runs when its outcome is asked for.
    std::array<std::future<FormatOutcome>, 3> outcomes;

    for (int index = 0; index < 3; ++index)
    {
        if (selected[(size_t) index])
            outcomes[(size_t) index] = std::async (std::launch::async | std::launch::deferred, installOrUninstall,
                                                   folders[(size_t) index], std::cref (state), index, mode, force);
    }

    for (size_t index = 0; index < outcomes.size(); ++index)
    {
        // An unselected format has no future, and its slots keep their default values.
        if (! outcomes[index].valid())
            continue;

        // get() waits for the format and passes on anything its task threw.
        const auto outcome = outcomes[index].get();
        result.outcomes[index] = outcome.outcome;
        result.reasons[index] = outcome.reason;
    }

    return result;
}

std::array<ItemVerifier::Report, 3> InstallPass::verify (const std::array<bool, 3>& selected) const
{
    const InstalledState state (productName, folders);
    std::array<std::future<ItemVerifier::Report>, 3> reports;
    std::array<ItemVerifier::Report, 3> result;

    // Reading and checking every byte is the work, as inflating is for an install.
    for (int index = 0; index < 3; ++index)
        if (selected[(size_t) index])
            reports[(size_t) index] =
                std::async (std::launch::async | std::launch::deferred,
                            [this, index, name = state.installedFileName (index)]
                            {
                                const auto archive = archiveOf (index);
                                return ItemVerifier (folders[(size_t) index], name)
                                    .verify (archive.data, archive.size, archive.digests);
                            });

    for (size_t index = 0; index < reports.size(); ++index)
        if (reports[index].valid())
            result[index] = reports[index].get();

    return result;
}

InstallPass::Cleanup InstallPass::removeLeftovers() const
{
    Cleanup cleanup;
    // The overload taking a state takes no lock itself, and run calls it while already holding its
    // own.
    const PassLock lock (makerFolder, lockWait);

    if (! lock.isHeld())
    {
        cleanup.busy = true;
        return cleanup;
    }

    cleanup.left = removeLeftovers (InstalledState (productName, folders));
    return cleanup;
}

std::array<std::vector<Leftover>, 3> InstallPass::removeLeftovers (const InstalledState& state) const
{
    std::array<std::vector<Leftover>, 3> left;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int index = 0; index < 3; ++index)
    {
        ArchiveInstaller installer (folders[(size_t) index], state.installedFileName (index));
        const auto spent =
            juce::RelativeTime::milliseconds ((juce::int64) (juce::Time::getMillisecondCounterHiRes() - started));
        // The budget is shared: the remaining time is cleanupTime minus the time spent, never
        // below zero. With a 10 s budget and 4 s used by the first folder, the second gets 6 s,
        // and if 12 s are gone the third gets none.
        installer.cleanupTime = juce::jmax (juce::RelativeTime(), cleanupTime - spent);
        left[(size_t) index] = installer.removeLeftovers();
    }

    return left;
}
