#pragma once

#include <string>

// What every group of the Windows checks shares: one line per check, counted.
void check (bool ok, const std::string& what);

// The elevated relaunch, the argument quoting it relies on, the per-user known folders
// and the busy exit status.
void checkRelaunch (const std::string& scratch);

// The child the relaunch starts: writes the arguments it received after FILE into FILE
// (each one followed by a NUL) and ends with the busy exit status.
int echoArguments();
