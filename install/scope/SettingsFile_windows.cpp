#include "SettingsFile.h"

#include "platform/windows/WindowsPlatform.h"

juce::File SettingsFile::machineHome()
{
    return {};
}

// Made, or taken over, so that only administrators and SYSTEM may write it; one that
// cannot be (a link in its place) is not used, and the defaults stay in force.
bool SettingsFile::prepareMakerFolder (const juce::File& makerFolder, bool machineWide)
{
    return ! machineWide || WindowsPlatform::createMakerFolder (makerFolder.getFullPathName().toStdString());
}
