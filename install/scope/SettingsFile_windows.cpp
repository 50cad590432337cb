#include "SettingsFile.h"

#include "platform/windows/WindowsPlatform.h"

juce::File SettingsFile::machineHome()
{
    return {};
}

// Made, or taken over, so that only administrators and SYSTEM may write it; one that
// cannot be (a link in its place) is not used, and the defaults stay in force.
bool SettingsFile::prepareSettingsFolder (const juce::File& settingsFolder, bool machineWide)
{
    return ! machineWide || WindowsPlatform::createSettingsFolder (settingsFolder.getFullPathName().toStdString());
}
