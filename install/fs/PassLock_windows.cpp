#include "PassLock.h"

// A named mutex in the global namespace (the framework adds the prefix), shared by
// every session on the machine.
PassLock::PassLock (const juce::File&, juce::RelativeTime wait)
    : lock (std::make_unique<juce::InterProcessLock> ("TovinDriftPluginManagerPass"))
{
    held = lock->enter ((int) wait.inMilliseconds());
}
