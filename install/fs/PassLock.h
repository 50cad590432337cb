#pragma once

#include "OwnedHandle.h"

#include <juce_core/juce_core.h>

// One install, uninstall or start-up clean-up at a time on the whole machine, across
// processes: every installer of the maker shares the staging names below the plug-in
// folders. The lock is a file in the settings folder, which only the administrator
// can write; it is released when this object goes, or when its process ends.
class PassLock final
{
public:
    // Waits up to `wait` for a pass of another process to end.
    PassLock (const juce::File& settingsFolder, juce::RelativeTime wait);
    ~PassLock();

    bool isHeld() const { return held; }

    // Why the lock could not even be tried (its folder or file cannot be made or opened),
    // as opposed to another pass holding it; empty when it could.
    const juce::String& problem() const { return whyNot; }

    static const juce::String fileName;
    static juce::RelativeTime defaultWait() { return juce::RelativeTime::seconds (3.0); }

private:
    juce::String whyNot;                           // made before the lock is tried, which fills it
    std::unique_ptr<juce::InterProcessLock> lock;  // Windows: a named mutex
    OwnedHandle descriptor;                        // POSIX: the lock file, flock()ed
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassLock)
};
