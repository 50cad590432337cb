#pragma once

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

// Runs work in a child that the test holds still at every system call, on the way in
// (before the kernel acts) and on the way out, as the busiest machine might, so that the
// test can act at exactly that moment: act (call number, entering, result) says whether
// it did. Says how often it acted; -1 when the child could not be run to its end.
template <typename Work, typename Act>
int heldStillAtEachCall (Work&& work, Act&& act)
{
    const auto child = fork();

    if (child == 0)
    {
        ptrace (PTRACE_TRACEME, 0, nullptr, nullptr);
        raise (SIGSTOP);
        _exit (work() ? 0 : 1);
    }

    int status = 0, acted = 0;

    if (child < 0 || waitpid (child, &status, 0) != child
        || ptrace (PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD) != 0)
        return -1;

    for (long entered = -1;
         ptrace (PTRACE_SYSCALL, child, nullptr, nullptr) == 0 && waitpid (child, &status, 0) == child;)
    {
        if (WIFEXITED (status))
            return acted;

        __ptrace_syscall_info info {};

        if (! WIFSTOPPED (status) || WSTOPSIG (status) != (SIGTRAP | 0x80)
            || ptrace (PTRACE_GET_SYSCALL_INFO, child, sizeof (info), &info) <= 0)
            continue;

        if (info.op == PTRACE_SYSCALL_INFO_ENTRY)
        {
            entered = (long) info.entry.nr;
            acted += act (entered, true, 0L) ? 1 : 0;
        }
        else if (info.op == PTRACE_SYSCALL_INFO_EXIT)
        {
            acted += act (entered, false, (long) info.exit.rval) ? 1 : 0;
        }
    }

    return -1;
}
