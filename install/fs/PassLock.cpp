/*
 * Defines the lock file's name and an out-of-line default destructor.
 */
#include "PassLock.h"

const juce::String PassLock::fileName { ".PluginManagerPass.lock" };

PassLock::~PassLock() = default;
