#include "InstallScope.h"

#include "install/fs/PassLock.h"
#include "install/model/PluginFormats.h"
#include "SettingsFile.h"
#include "install/text/TextDecoding.h"

InstallScope::InstallScope (Kind kind, const juce::File& maker, const PerFormat<juce::File>& defaultFolders,
                            const juce::File& home)
    : scopeKind (kind), makerFolder (maker), defaults (defaultFolders), tildeHome (home)
{
}

InstallScope InstallScope::machine (const juce::File& applicationData, const juce::File& pluginBase)
{
    return { Kind::machine, SettingsFile::makerFolder (applicationData), PluginFormats::defaultFolders (pluginBase),
             SettingsFile::machineHome() };
}

InstallScope InstallScope::user (const juce::File& configuration, const juce::File& base, const juce::File& home)
{
    return { Kind::user, SettingsFile::makerFolder (configuration), PluginFormats::userFolders (base), home };
}

juce::File InstallScope::settingsFile() const
{
    return makerFolder.getChildFile (SettingsFile::fileName);
}

InstallScope InstallScope::withLogFolder (const juce::File& folder) const
{
    auto scope = *this;
    scope.logFolder = folder;
    return scope;
}

juce::File InstallScope::logFile() const
{
    return logFolder == juce::File() ? juce::File() : logFolder.getChildFile ("plugin-manager.log");
}

juce::File InstallScope::lockFile() const
{
    return makerFolder.getChildFile (PassLock::fileName);
}

PluginFolders InstallScope::folders (bool createSettings) const
{
    auto found = createSettings ? SettingsFile::loadOrCreate (makerFolder, defaults, tildeHome, isMachineWide())
                                : SettingsFile::read (makerFolder, defaults, tildeHome);

    for (auto format : allFormats)
    {
        if (! offers (format))
        {
            found[format] = juce::File();
            found.whyNone[format] = whyNotOffered (format);
        }
    }

    return found;
}

juce::String InstallScope::whyNotOffered (Format format) const
{
    if (offers (format))
        return {};

    return "AAX has no per-user folder; install it for everyone, with administrator (root) rights";
}
