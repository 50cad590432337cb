#include "FailureReason.h"

// There is no name look-up here, so the number is always shown.
juce::String FailureReason::ownerName (juce::uint32 uid)
{
    return "uid " + juce::String (uid);
}
