#pragma once

#include "CommandLine.h"
#include "install/scope/InstallScope.h"

#include <iosfwd>

// Does what a command line asks, without a window, through the same settings file,
// installed-state rule and install pass as the window, and gives the exit code.
class CommandLineRunner final
{
public:
    // The scopes a command may name (--user picks the second) and this process's rights.
    struct Context
    {
        InstallScope machine;
        InstallScope user;
        bool privileged = false;
    };

    // This machine's and this account's scopes, and this process's rights.
    static Context thisProcess();

    static int run (const CommandLine&, const Context&, std::ostream& out, std::ostream& err);

private:
    CommandLineRunner() = delete;
};
