#include "PassLock.h"

const juce::String PassLock::fileName { ".PluginManagerPass.lock" };
