#pragma once

#include <juce_core/juce_core.h>

// Installing for everyone writes below machine-wide folders, so it needs administrator
// rights; the process asks for them itself once that is chosen, and hands over to an
// elevated copy of itself (through pkexec, or Windows' elevation prompt).
class Elevation final
{
public:
    // Whether this process has the rights already.
    static bool isPrivileged();

    // The command that has pkexec start the given program file as root. pkexec clears the
    // environment, so the display and its authority travel as arguments of env, itself
    // named by its absolute path. Without an XAUTHORITY of its own, an X client of the
    // user reads home/.Xauthority, so the elevated process is told that file; it is never
    // handed an empty value.
    static juce::StringArray relaunchCommand (const juce::String& pkexec, const juce::String& program,
                                              const juce::String& display, const juce::String& xauthority,
                                              const juce::String& home);

    struct Relaunch
    {
        bool ran = false;      // the elevated copy started and ended
        int exitCode = 0;      // its exit status
        juce::String refusal;  // why it did not run: no way to ask, a declined prompt, a failed start
    };

    // Starts this very program again with administrator rights, without arguments, so that
    // the copy opens its window elevated, on the machine-wide screen, and waits for it:
    // through Windows' elevation prompt (which belongs to ownerWindow, an HWND, or none), or
    // through pkexec. started is called once the copy runs.
    static Relaunch relaunchElevated (void* ownerWindow, const std::function<void()>& started);

#if JUCE_LINUX || JUCE_BSD
    // The file this process runs, as the kernel knows it, whatever argv[0] and the working
    // directory say; the empty File when that file has since been removed or replaced.
    static juce::File runningProgram();

    // True when a user other than root could change what the absolute path names: the
    // file, or a folder on its path, is not owned by root, is a link, or can be written by
    // a group other than root's or by anyone. A folder that others may write keeps root's
    // entries safe only with its sticky bit. What cannot be examined counts as changeable.
    static bool changeableByNonRoot (const juce::File&);

    static juce::String unsafeProgramMessage (const juce::File& program);
#endif

private:
    Elevation() = delete;
};
