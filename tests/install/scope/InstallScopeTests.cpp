/*
 * Checks, run as root, that the machine and user install scopes report fixed folders, lock, log,
 * home and rights, and that the HOME and XDG variables set below do not move any of them.
 * ScopedVariable saves a variable's earlier value when built and restores or unsets it when
 * destroyed, so the three variables are put back however the test ends.
 */
#include "install/scope/InstallScope.h"
#include "install/model/FormatFacts.h"

#include <catch2/catch_test_macros.hpp>

#include <pwd.h>
#include <unistd.h>

namespace
{
// Sets an environment variable for one scope of a test, and puts back what was there.
struct ScopedVariable
{
    ScopedVariable (const char* variable, const char* value) : name (variable)
    {
        // The earlier value is copied into a string before setenv, because the pointer getenv
        // returns may not stay valid after the variable changes.
        if (const auto* earlier = ::getenv (name))
            previous = earlier;

        ::setenv (name, value, 1);
    }

    ~ScopedVariable()
    {
        // An empty optional means the variable was absent, so it is unset rather than left as an
        // empty string.
        if (previous.has_value())
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;
};
}  // namespace

TEST_CASE ("Each scope knows its folders, lock, log and rights, and root's ignore the environment", "[scope]")
{
    REQUIRE (::geteuid() == 0);
    // Root's home comes from the password database, not HOME, so matching it shows the environment
    // was ignored.
    const juce::File rootHome (::getpwuid (0)->pw_dir);
    const ScopedVariable home ("HOME", "/tmp/hostile-home");
    const ScopedVariable config ("XDG_CONFIG_HOME", "/tmp/hostile-config");
    const ScopedVariable state ("XDG_STATE_HOME", "/tmp/hostile-state");

    const auto machine = InstallScope::thisMachine();
    CHECK (machine.needsRights());
    CHECK (machine.settingsFolder() == juce::File ("/opt/Tovin Drift"));
    CHECK (machine.lockFile().getParentDirectory() == machine.settingsFolder());
    CHECK (machine.logFile() == juce::File ("/var/log/tovin-drift/plugin-manager.log"));
    CHECK (machine.defaultFolders()[Format::AAX] == juce::File ("/usr/lib/aax"));
    CHECK (machine.offers (Format::AAX));
    CHECK (machine.home() == rootHome);

    const auto user = InstallScope::thisUser();
    CHECK_FALSE (user.needsRights());
    CHECK (user.name() == "user");
    CHECK (user.settingsFolder() == rootHome.getChildFile (".config/Tovin Drift"));
    CHECK (user.defaultFolders()[Format::VST3] == rootHome.getChildFile (".vst3"));
    CHECK (user.logFile() == rootHome.getChildFile (".local/state/Tovin Drift/plugin-manager.log"));
    CHECK (user.home() == rootHome);
    CHECK (InstallScope::accountHome() == rootHome);

    CHECK_FALSE (user.offers (Format::AAX));
    // An offered format, such as CLAP below, gives an empty reason.
    CHECK (user.whyNotOffered (Format::AAX).startsWith ("AAX has no per-user folder"));
    CHECK (user.whyNotOffered (Format::CLAP).isEmpty());
}
