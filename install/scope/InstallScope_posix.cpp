/*
 * Picks this machine's and this process account's folders on POSIX. The environment is used only
 * for a process whose effective uid is not root's, and only for an absolute, decodable value;
 * otherwise the home comes from the account database. accountHome feeds both the configuration
 * folder and the user scope's home and log folder.
 */
#include "InstallScope.h"

#include "SettingsFile.h"
#include "install/model/FormatFacts.h"
#include "install/text/TextDecoding.h"

#include <pwd.h>
#include <unistd.h>

namespace
{
// An absolute folder the environment names, when it is well-formed text and the process
// is not root's: root never takes a folder from its environment.
std::optional<juce::File> environmentFolder (const char* name)
{
    const auto value = ::geteuid() != 0 ? TextDecoding::text (::getenv (name)) : std::nullopt;

    // A relative value, such as HOME=home/a, is ignored, and the account database is used instead.
    if (value.has_value() && value->startsWithChar ('/'))
        return juce::File (*value);

    return std::nullopt;
}

juce::File homeInAccountDatabase (uid_t uid)
{
    passwd entry {};
    passwd* found = nullptr;
    // An entry too large for this buffer makes getpwuid_r fail, and the home is then unknown.
    char buffer[4096];
    const auto home = ::getpwuid_r (uid, &entry, buffer, sizeof (buffer), &found) == 0 && found != nullptr
                        ? TextDecoding::text (found->pw_dir)
                        : std::nullopt;

    // A home the database gives as a relative path counts as no home.
    return home.has_value() && home->startsWithChar ('/') ? juce::File (*home) : juce::File();
}

// $XDG_CONFIG_HOME, or ~/.config.
juce::File configurationFolder()
{
    if (const auto config = environmentFolder ("XDG_CONFIG_HOME"))
        return *config;

    const auto home = InstallScope::accountHome();
    // With no known home there is no configuration folder either.
    return home == juce::File() ? juce::File() : home.getChildFile (".config");
}
}  // namespace

InstallScope InstallScope::thisMachine()
{
    auto scope = machine (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory),
                          FormatFacts::platformBase());
    // The machine scope always logs to this fixed folder.
    scope.logFolder = juce::File ("/var/log/tovin-drift");
    return scope;
}

juce::File InstallScope::accountHome()
{
    if (const auto home = environmentFolder ("HOME"))
        return *home;

    // Always taken for root, whose environment is never read.
    return homeInAccountDatabase (::geteuid());
}

InstallScope InstallScope::thisUser()
{
    const auto home = accountHome();
    auto scope = user (configurationFolder(), home, home);
    const auto state = environmentFolder ("XDG_STATE_HOME");

    // Example: HOME=/home/a with no XDG_STATE_HOME logs under /home/a/.local/state/Tovin Drift.
    // With neither known, the log folder stays empty and logFile is empty.
    if (state.has_value() || home != juce::File())
        scope.logFolder = SettingsFile::makerFolderIn (state.value_or (home.getChildFile (".local/state")));
    return scope;
}
