/*
 * Tells whether the process has administrator rights and, when it lacks them, starts this same
 * program again with them and waits for it to end. On Linux and BSD the program file is found
 * through /proc/self/exe and checked to be the file still running, with nothing on its path
 * changeable by anyone but root. It is then launched through pkexec, with env carrying the display
 * settings. Windows hands the work to WindowsPlatform; on other systems the process counts as
 * privileged and a relaunch is refused. Every refusal comes back as text in Relaunch.refusal.
 */
#include "Elevation.h"

#include "install/scope/InstallScope.h"
#include "install/text/TextDecoding.h"

#include <iostream>

#if JUCE_LINUX || JUCE_BSD
# include "install/fs/WriteAccess.h"

# include <climits>
# include <cstdlib>
# include <sys/stat.h>
# include <sys/wait.h>
# include <unistd.h>
#elif JUCE_WINDOWS
# include "platform/windows/WindowsPlatform.h"
#endif

// Example: pkexec "/usr/bin/pkexec", program "/opt/t/td_installer", display ":0", no XAUTHORITY
// and home "/home/u/" give pkexec, /usr/bin/env, DISPLAY=:0, XAUTHORITY=/home/u/.Xauthority,
// /opt/t/td_installer. A relative program yields the empty list, which relaunchElevated reports as
// a failed start.
juce::StringArray Elevation::relaunchCommand (const juce::String& pkexec, const juce::String& program,
                                              const juce::String& display, const juce::String& xauthority,
                                              const juce::String& home)
{
    // env takes a word holding '=' for a setting, not for the program to run.
    if (! program.startsWithChar ('/') || program.containsChar ('='))
        return {};

    // DISPLAY is always passed, even when its value is empty.
    juce::StringArray command { pkexec, "/usr/bin/env", "DISPLAY=" + display };

    // With neither XAUTHORITY nor home, no XAUTHORITY word is added at all.
    if (xauthority.isNotEmpty())
        command.add ("XAUTHORITY=" + xauthority);
    else if (home.isNotEmpty())
        command.add ("XAUTHORITY=" + home.trimCharactersAtEnd ("/") + "/.Xauthority");

    command.add (program);
    return command;
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
// Unset or not well-formed, the value comes back as the empty string.
juce::String environmentValue (const char* name)
{
    // A value that is not well-formed UTF-8 counts as unset.
    return TextDecoding::text (std::getenv (name)).value_or (juce::String());
}

// A program file, not whatever else may carry the name.
juce::File findPkexec()
{
    // The folders are tried in this order; stat follows links, so a link to a regular, executable
    // file is accepted.
    for (auto folder : { "/usr/bin", "/bin", "/usr/local/bin" })
    {
        const auto candidate = juce::File (folder).getChildFile ("pkexec");
        struct stat info
        {};

        if (stat (candidate.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode)
            && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate;
    }

    return {};
}

}  // namespace

juce::File Elevation::runningProgram()
{
    char target[PATH_MAX];
    // readlink does not end the text with a NUL, so its length is passed on; a result that fills
    // the whole buffer may be cut short and is refused.
    const auto length = readlink ("/proc/self/exe", target, sizeof target);

    if (length <= 0 || (size_t) length >= sizeof target)
        return {};

    const auto text = TextDecoding::text (target, (size_t) length);

    if (! text.has_value())
        return {};

    const auto& path = *text;

    // A removed or replaced file leaves the link naming something else, or nothing.
    struct stat running
    {
    }, named {};

    // The running file and the file the path now names must share device and inode.
    if (stat ("/proc/self/exe", &running) != 0 || stat (path.toRawUTF8(), &named) != 0 || running.st_dev != named.st_dev
        || running.st_ino != named.st_ino)
        return {};

    return juce::File (path);
}

bool Elevation::changeableByNonRoot (const juce::File& file)
{
    // A relative path cannot be checked up to the root, so it counts as changeable.
    if (! file.getFullPathName().startsWithChar ('/'))
        return true;

    for (auto item = file;; item = item.getParentDirectory())
    {
        struct stat info
        {};

        // lstat does not follow links, so a link at any level, or an owner other than root, means
        // changeable.
        if (lstat (item.getFullPathName().toRawUTF8(), &info) != 0 || S_ISLNK (info.st_mode) || info.st_uid != 0)
            return true;

        // Root's group counts as any other: its members are not root.
        const auto othersMayWrite = WriteAccess::othersMay (item.getFullPathName().toRawUTF8(), info);
        // A sticky folder lets others add entries but not replace root's, so it is accepted even
        // when others may write it.
        const auto keepsRootsEntries = S_ISDIR (info.st_mode) && (info.st_mode & S_ISVTX) != 0;

        if (othersMayWrite && ! keepsRootsEntries)
            return true;

        // The walk returns false only after every level up to the root has passed.
        if (item.isRoot())
            return false;
    }
}

juce::String Elevation::unsafeProgramMessage (const juce::File& program)
{
    // The text starts in lower case because it follows "no administrator rights: " when printed.
    return "they are not asked for "
         + (program == juce::File() ? juce::String ("a program file that has been removed or replaced")
                                    : "\"" + program.getFullPathName() + "\"")
         + ", as a user other than root could change it (run it from a folder only root can write)";
}

bool Elevation::isPrivileged()
{
    return geteuid() == 0;
}

// The prompt asks an administrator to run one file as root; that file has to be this
// program, and nobody but root may be able to change it between the prompt and the start.
Elevation::Relaunch Elevation::relaunchElevated (void*, const std::function<void()>& started)
{
    // Nothing is started until pkexec exists, the program file passes both checks and the command
    // is non-empty.
    const auto pkexec = findPkexec();

    if (pkexec == juce::File())
        return { false, 0, "pkexec, which asks for them, is not installed" };

    const auto program = runningProgram();

    if (program == juce::File() || changeableByNonRoot (program))
        return { false, 0, unsafeProgramMessage (program) };

    const auto command =
        relaunchCommand (pkexec.getFullPathName(), program.getFullPathName(), environmentValue ("DISPLAY"),
                         environmentValue ("XAUTHORITY"), InstallScope::accountHome().getFullPathName());
    juce::ChildProcess child;

    if (command.isEmpty() || ! child.start (command, 0))
        return { false, 0, "pkexec could not be started" };

    if (started != nullptr)
        started();

    // Waits with no timeout: the caller blocks until the elevated copy ends.
    child.waitForProcessToFinish (-1);
    const auto exitCode = (int) child.getExitCode();

    // 126 and 127: the user dismissed the prompt or was not authorised.
    if (exitCode == 126 || exitCode == 127)
        return { false, exitCode, "the administrator prompt was dismissed, or its password not accepted" };

    // Any other exit code counts as a run, and the caller takes that code as its own.
    return { true, exitCode, {} };
}
#elif JUCE_WINDOWS
bool Elevation::isPrivileged()
{
    return WindowsPlatform::isProcessElevated();
}

Elevation::Relaunch Elevation::relaunchElevated (void* ownerWindow, const std::function<void()>& started)
{
    const auto relaunch = WindowsPlatform::relaunchElevated ({}, ownerWindow, started);
    // A reason that is not readable text is replaced by a fixed message.
    return { relaunch.ran, (int) relaunch.exitCode,
             TextDecoding::text (relaunch.reason.c_str()).value_or ("the system's reason is not readable text") };
}

#else
bool Elevation::isPrivileged()
{
    // Counting as privileged here means the main window opens at once, without the choice of
    // scope.
    return true;
}

Elevation::Relaunch Elevation::relaunchElevated (void*, const std::function<void()>&)
{
    return { false, 0, "this system has no way to ask for them" };
}
#endif
