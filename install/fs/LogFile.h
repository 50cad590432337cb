#pragma once

#include <juce_core/juce_core.h>

// The file a caller names for a record of what was done, appended to as root. Its folder
// is reached by the same link rule as a plug-in folder (see PathWalk) and the file itself
// never through a link. Only a plain file on a disk is ever written, never one of the
// kernel's (procfs, sysfs and the like). An existing file is written only when it is a
// file of this process's user with no other name (no hard link to a file someone else
// cares about) and nobody else could have put it there: its folder is that user's or
// root's and nobody else may write in it, or root made it as its log. A new one is made
// 0644; an existing one keeps its mode.
//
// On Windows the folder is opened part by part, never through a junction or a link, the
// file never as a link or with a second name, and an existing file is written only when it
// belongs to whom this process's new files belong (the administrators, when elevated).
// Who else may write its folder is a matter of access lists there, and is not asked.
class LogFile final
{
public:
    // path: absolute, or relative to the working folder.
    static juce::Result append (const juce::String& path, const juce::String& lines);

    // The program's own log of its passes: its folder is made where missing, and once the
    // file has grown past limit it becomes name.1 (replacing the one before) and a new one
    // is begun, so that two files at most are ever kept.
    static juce::Result appendKeepingRecent (const juce::File& file, const juce::String& lines, juce::int64 limit);

private:
    LogFile() = delete;
};
