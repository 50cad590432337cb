#include "SettingsFile.h"

#include "install/text/TextDecoding.h"

#include <pwd.h>

juce::File SettingsFile::machineHome()
{
    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];
    const auto home = ::getpwuid_r (0, &entry, buffer, sizeof (buffer), &found) == 0 && found != nullptr
                        ? TextDecoding::text (found->pw_dir)
                        : std::nullopt;

    return home.has_value() && home->startsWithChar ('/') ? juce::File (*home) : juce::File();
}

// The settings folder lies in root's or the user's own folders, which no one else may
// write: it is used as it is.
bool SettingsFile::prepareSettingsFolder (const juce::File&, bool)
{
    return true;
}
