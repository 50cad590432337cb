/*
 * Finds a uid's user name with getpwuid_r in a 4096-byte buffer. It falls back to "uid N" when the
 * look-up fails, finds no user, or the name does not decode as text.
 */
#include "FailureReason.h"

#include "install/text/TextDecoding.h"

#include <pwd.h>

juce::String FailureReason::ownerName (juce::uint32 uid)
{
    // Formats are installed side by side: the reentrant look-up.
    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];

    if (::getpwuid_r ((uid_t) uid, &entry, buffer, sizeof (buffer), &found) == 0 && found != nullptr)
        if (const auto name = TextDecoding::text (found->pw_name))
            return *name;

    return "uid " + juce::String (uid);
}
