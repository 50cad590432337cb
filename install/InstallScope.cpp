/*
 * Describes the two places an install can target, the whole machine or the running account, as a
 * maker folder holding the settings and lock files, per-format default plug-in folders, the home
 * used for tilde paths and an optional log folder. machine() and user() assemble a scope from
 * given bases, while thisMachine() and thisUser() find those bases on the platform, off Windows
 * through XDG variables, HOME and the account database. folders() reads or creates the settings
 * through SettingsFile, then empties each format the scope does not offer and records why.
 */
#include "InstallScope.h"

#include "PassLock.h"
#include "PluginFormats.h"
#include "SettingsFile.h"
#include "TextDecoding.h"

#if JUCE_WINDOWS
# include "platform/windows/WindowsPlatform.h"
#else
# include <pwd.h>
# include <unistd.h>
#endif

namespace
{
#if ! JUCE_WINDOWS
// An absolute folder the environment names, when it is well-formed text and the process
// is not root's: root never takes a folder from its environment.
std::optional<juce::File> environmentFolder (const char* name)
{
    // Under root the variable is never consulted, so whoever launched the process cannot steer
    // root's folders; a relative value such as "cfg" is refused below.
    const auto value = ::geteuid() != 0 ? TextDecoding::text (::getenv (name)) : std::nullopt;

    if (value.has_value() && value->startsWithChar ('/'))
        return juce::File (*value);

    return std::nullopt;
}

juce::File homeInAccountDatabase (uid_t uid)
{
    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];
    // A failed lookup, a missing entry or a relative home directory all end as an empty File,
    // which callers read as no known home.
    const auto home = ::getpwuid_r (uid, &entry, buffer, sizeof (buffer), &found) == 0 && found != nullptr
                        ? TextDecoding::text (found->pw_dir)
                        : std::nullopt;

    return home.has_value() && home->startsWithChar ('/') ? juce::File (*home) : juce::File();
}

// $XDG_CONFIG_HOME, or ~/.config.
juce::File configurationFolder()
{
    if (const auto config = environmentFolder ("XDG_CONFIG_HOME"))
        return *config;

    const auto home = InstallScope::accountHome();
    // With no home known, no configuration folder is built on it either.
    return home == juce::File() ? juce::File() : home.getChildFile (".config");
}
#endif
}  // namespace

InstallScope::InstallScope (Kind kind, const juce::File& maker, const PerFormat<juce::File>& defaultFolders,
                            const juce::File& home)
    : scopeKind (kind), makerFolder (maker), defaults (defaultFolders), tildeHome (home)
{
}

InstallScope InstallScope::machine (const juce::File& applicationData, const juce::File& pluginBase)
{
    // The tilde home comes from SettingsFile, not from whichever account runs the process.
    return { Kind::machine, SettingsFile::makerFolder (applicationData), PluginFormats::defaultFolders (pluginBase),
             SettingsFile::machineHome() };
}

InstallScope InstallScope::user (const juce::File& configuration, const juce::File& base, const juce::File& home)
{
    return { Kind::user, SettingsFile::makerFolder (configuration), PluginFormats::userFolders (base), home };
}

InstallScope InstallScope::thisMachine()
{
    auto scope = machine (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory),
                          PluginFormats::platformBase());
#if JUCE_WINDOWS
    scope.logFolder = scope.makerFolder;
#else
    scope.logFolder = juce::File ("/var/log/tovin-drift");
#endif
    return scope;
}

juce::File InstallScope::accountHome()
{
#if JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
#else
    // HOME decides when it is absolute and the process is not root's; otherwise the effective
    // user's entry in the account database does.
    if (const auto home = environmentFolder ("HOME"))
        return *home;

    return homeInAccountDatabase (::geteuid());
#endif
}

InstallScope InstallScope::thisUser()
{
#if JUCE_WINDOWS
    // The account that runs the process, whoever started it: after an administrator typed a
    // password at the prompt, the administrator's. A folder whose name is not well-formed
    // text (a lone surrogate) is no folder.
    const auto known = [] (WindowsPlatform::KnownFolder folder)
    {
        const auto path = TextDecoding::text (WindowsPlatform::knownFolder (folder).c_str());
        return path.has_value() ? juce::File (*path) : juce::File();
    };
    auto scope = user (known (WindowsPlatform::KnownFolder::roamingAppData),
                       known (WindowsPlatform::KnownFolder::userProgramFilesCommon), accountHome());
    scope.logFolder = SettingsFile::makerFolder (known (WindowsPlatform::KnownFolder::localAppData));
#else
    const auto home = accountHome();
    // The home serves as both plug-in base and tilde home, so the user folders become ~/.vst3 and
    // ~/.clap.
    auto scope = user (configurationFolder(), home, home);
    const auto state = environmentFolder ("XDG_STATE_HOME");

    // With XDG_STATE_HOME unset and home /home/u, logs go to the maker folder under
    // /home/u/.local/state; with neither known, logFolder stays empty and logFile() returns an
    // empty File.
    if (state.has_value() || home != juce::File())
        scope.logFolder = SettingsFile::makerFolder (state.value_or (home.getChildFile (".local/state")));
#endif
    return scope;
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
    // Reading leaves the disk untouched, while loadOrCreate may write the settings file and is
    // told whether the scope is machine-wide.
    auto found = createSettings ? SettingsFile::loadOrCreate (makerFolder, defaults, tildeHome, isMachineWide())
                                : SettingsFile::read (makerFolder, defaults, tildeHome);

    for (auto format : allFormats)
    {
        if (! offers (format))
        {
            // Cleared whatever the settings named, with the reason kept so that
            // PluginFolders::reasonFor can show it in place of the generic one.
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
