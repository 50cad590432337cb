/*
 * Builds the two kinds of scope from base folders, and from its own folders works out the
 * settings, lock and log files. folders() then resolves each format's plug-in folder through the
 * shared settings file and blanks any format the scope does not offer. The platform files add
 * thisMachine, thisUser and accountHome, which pick the base folders and the log folder.
 */
#include "InstallScope.h"

#include "install/fs/PassLock.h"
#include "install/model/FormatFacts.h"
#include "SettingsFile.h"
#include "install/text/TextDecoding.h"

InstallScope::InstallScope (Kind kind, const juce::File& settings, const PerFormat<juce::File>& defaultFolders,
                            const juce::File& home)
    : scopeKind (kind), scopeSettingsFolder (settings), defaults (defaultFolders), tildeHome (home)
{
}

InstallScope InstallScope::machine (const juce::File& applicationData, const juce::File& pluginBase)
{
    return { Kind::machine, SettingsFile::makerFolderIn (applicationData), FormatFacts::defaultFolders (pluginBase),
             SettingsFile::machineHome() };
}

InstallScope InstallScope::user (const juce::File& configuration, const juce::File& base, const juce::File& home)
{
    return { Kind::user, SettingsFile::makerFolderIn (configuration), FormatFacts::userFolders (base), home };
}

juce::File InstallScope::settingsFile() const
{
    return scopeSettingsFolder.getChildFile (SettingsFile::fileName);
}

InstallScope InstallScope::withLogFolder (const juce::File& folder) const
{
    // The copy gets the folder and this scope keeps its own, so a scope can be given a log folder
    // without changing the one it came from.
    auto scope = *this;
    scope.logFolder = folder;
    return scope;
}

juce::File InstallScope::logFile() const
{
    // A scope whose log folder was never set holds the default File, and then has no log file at
    // all.
    return logFolder == juce::File() ? juce::File() : logFolder.getChildFile ("plugin-manager.log");
}

juce::File InstallScope::lockFile() const
{
    return scopeSettingsFolder.getChildFile (PassLock::fileName);
}

FoldersInForce InstallScope::folders (bool createSettings) const
{
    // With createSettings the settings folder may be prepared, the file written and missing
    // plug-in folders made; without it the file is only read.
    auto found = createSettings ? SettingsFile::loadOrCreate (scopeSettingsFolder, defaults, tildeHome, isMachineWide())
                                : SettingsFile::read (scopeSettingsFolder, defaults, tildeHome);

    for (auto format : allFormats)
    {
        // A user scope blanks AAX here even when the settings file names an AAX folder, and
        // whyNone carries the reason.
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

    // Only AAX can reach this line, since offers refuses no other format.
    return "AAX has no per-user folder; install it for everyone, with administrator (root) rights";
}
