#pragma once

#include <string>

// What every group of the Windows checks shares: one line per check, counted.
void check (bool ok, const std::string& what);

// UTF-8 text as the system's wide characters.
std::wstring fromUtf8 (const std::string& text);

// A symbolic link at link, made on the Unix side (Wine shows it as a reparse point; Wine 8
// makes none itself), and its removal as a link.
bool isLink (const std::wstring& path);
bool makeLink (const std::wstring& target, const std::wstring& link);
void removeLink (const std::wstring& link);

// Gives path to another Unix user (nobody), which Wine reports as the anonymous owner.
bool giveToAnotherUnixUser (const std::wstring& path);

// The handle-based file work: names, folders opened by parts, files, moves and removal.
void checkFolders (const std::string& scratch);

// The elevated relaunch, the argument quoting it relies on, the per-user known folders
// and the busy exit status.
void checkRelaunch (const std::string& scratch);

// The child the relaunch starts: writes the arguments it received after FILE into FILE
// (each one followed by a NUL) and ends with the busy exit status.
int echoArguments();
