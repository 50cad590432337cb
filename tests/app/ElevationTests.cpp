/*
 * Tests Elevation's relaunch command and its check on whether someone other than root could change
 * a program file. relaunchCommand is expected to give pkexec, then env by its absolute path with
 * DISPLAY and XAUTHORITY settings, then the program. It gives an empty list when the program path
 * is not absolute or holds '='. The second case runs only as root on Linux or BSD. It builds a
 * root-owned script with mode 0755, confirms that counts as unchangeable, and each section then
 * loosens one owner, mode bit, sticky bit or access-list entry and checks the verdict.
 */
#include "app/Elevation.h"
#include "helpers/Mounts.h"
#include "helpers/OtherUsers.h"
#include "helpers/ScratchFolder.h"

#include <catch2/catch_test_macros.hpp>

#if JUCE_LINUX || JUCE_BSD
# include <sys/stat.h>
# include <unistd.h>
#endif

TEST_CASE ("The relaunch runs this program's file by absolute paths", "[app]")
{
    // Every expected list opens with pkexec, then env named by its path, then the display that the
    // command is given as ":1".
    const juce::StringArray pkexecStart { "/usr/bin/pkexec", "/usr/bin/env", "DISPLAY=:1" };
    // Fixes the pkexec path and the display, so each section varies only the program, XAUTHORITY
    // and the home folder.
    const auto command = [] (const juce::String& program, const juce::String& xauthority, const juce::String& home)
    { return Elevation::relaunchCommand ("/usr/bin/pkexec", program, ":1", xauthority, home); };

    SECTION ("the display, its authority and the program follow env, which is named by its path")
    {
        auto expected = pkexecStart;
        expected.addArray ({ "XAUTHORITY=/run/user/1000/xauth", "/opt/td/td_installer" });
        // A given XAUTHORITY comes after DISPLAY and before the program, so env reads both
        // settings before the command it runs.
        CHECK (command ("/opt/td/td_installer", "/run/user/1000/xauth", "/home/ann") == expected);
    }

    SECTION ("without XAUTHORITY the elevated process reads the user's ~/.Xauthority, never an empty value")
    {
        auto expected = pkexecStart;
        expected.addArray ({ "XAUTHORITY=/home/ann/.Xauthority", "/opt/td/td_installer" });
        CHECK (command ("/opt/td/td_installer", {}, "/home/ann") == expected);
        // A home ending in a slash gives the same path, with no doubled separator.
        CHECK (command ("/opt/td/td_installer", {}, "/home/ann/") == expected);

        expected = pkexecStart;
        expected.add ("/opt/td/td_installer");
        // With neither XAUTHORITY nor a home there is nothing to fall back on, so no XAUTHORITY
        // setting is passed at all.
        CHECK (command ("/opt/td/td_installer", {}, {}) == expected);
    }

    SECTION ("a program not named by an absolute path, or that env would take for a setting, is not run")
    {
        // An empty list means nothing is run.
        CHECK (command ("td_installer", {}, "/home/ann").isEmpty());
        CHECK (command ("./td_installer", {}, "/home/ann").isEmpty());
        // This path is absolute, but env would read an argument holding '=' as a setting rather
        // than as the program.
        CHECK (command ("/opt/a=b/td_installer", {}, "/home/ann").isEmpty());
    }
}

#if JUCE_LINUX || JUCE_BSD
TEST_CASE ("Only a program file that nobody but root can change is relaunched", "[app]")
{
    // Handing files to other owners with chown needs an effective user id of 0.
    if (geteuid() != 0)
        SKIP ("needs root to own and hand over files");

    // The scratch folder sits in the sticky temporary folder, like a root-owned program there.
    ScratchFolder scratch;
    const auto program = scratch / "bin/td_installer";
    REQUIRE (ScratchFolder::write (program, "#!/bin/sh\n"));
    const auto path = [] (const juce::File& f) { return f.getFullPathName().toRawUTF8(); };
    // Catch2 reruns the case from the top for each section, so every section starts from these
    // 0755 modes on root-owned entries.
    REQUIRE (chmod (path (scratch.folder), 0755) == 0);
    REQUIRE (chmod (path (program.getParentDirectory()), 0755) == 0);
    REQUIRE (chmod (path (program), 0755) == 0);

    // The baseline: root owns everything, and only the owner may write.
    CHECK_FALSE (Elevation::changeableByNonRoot (program));

    SECTION ("the file itself: owned by another user, or writable by another group or by anyone")
    {
        // Owner 65534 is not root, so that owner could change the file.
        CHECK (chown (path (program), 65534, 0) == 0);
        CHECK (Elevation::changeableByNonRoot (program));
        CHECK (chown (path (program), 0, 65534) == 0);
        // Group 65534 under mode 0755 has no write bit, so that group cannot change the file.
        CHECK_FALSE (Elevation::changeableByNonRoot (program));
        CHECK (chmod (path (program), 0775) == 0);
        // 0775 gives that non-root group write.
        CHECK (Elevation::changeableByNonRoot (program));
        CHECK (chmod (path (program), 0757) == 0);
        // 0757 lets any user write.
        CHECK (Elevation::changeableByNonRoot (program));
    }

    SECTION ("a folder on its path that others may write, unless its sticky bit keeps root's entries")
    {
        const auto folder = program.getParentDirectory();
        CHECK (chmod (path (folder), 0777) == 0);
        // Anyone may rename or replace entries in a 0777 folder.
        CHECK (Elevation::changeableByNonRoot (program));
        CHECK (chmod (path (folder), 01777) == 0);
        // The sticky bit lets only an entry's owner or the folder's owner remove or rename it, and
        // both are root here.
        CHECK_FALSE (Elevation::changeableByNonRoot (program));
        CHECK (chown (path (folder), 65534, 0) == 0);
        // Once a non-root user owns the folder, the sticky bit no longer protects root's entries.
        CHECK (Elevation::changeableByNonRoot (program));
    }

    SECTION ("write granted by an access list, or to root's group, counts as what it is")
    {
        const auto acl = [] (const juce::String& change, const juce::File& f)
        { return Mounts::run ("setfacl " + change + " " + Mounts::quoted (f)); };
        const auto alice = juce::String ((int) OtherUsers::unused());

        REQUIRE (acl ("-m u:" + alice + ":rwx", program.getParentDirectory()));
        CHECK (Elevation::changeableByNonRoot (program));
        // The mask caps every named entry's effective rights, so rx leaves the named user without
        // write.
        REQUIRE (acl ("-m m::rx", program.getParentDirectory()));
        CHECK_FALSE (Elevation::changeableByNonRoot (program));
        // -b drops all extended entries, restoring the plain 0755 modes before the file itself is
        // tested.
        REQUIRE (acl ("-b", program.getParentDirectory()));

        REQUIRE (acl ("-m u:" + alice + ":rw", program));
        CHECK (Elevation::changeableByNonRoot (program));
        REQUIRE (acl ("-b", program));
        REQUIRE (acl ("-m g:65534:rw", program));
        CHECK (Elevation::changeableByNonRoot (program));
        REQUIRE (acl ("-b", program));
        // With its entries gone, the file is back to the unchangeable baseline.
        CHECK_FALSE (Elevation::changeableByNonRoot (program));

        CHECK (chown (path (program), 0, 0) == 0);
        CHECK (chmod (path (program), 0775) == 0);
        // Group write counts even when the group is root's, group 0.
        CHECK (Elevation::changeableByNonRoot (program));
    }

    SECTION ("a link, a missing file and a relative path count as changeable")
    {
        const auto link = scratch / "link";
        REQUIRE (program.createSymbolicLink (link, true));
        // A symbolic link counts as changeable even though it points at the unchangeable program.
        CHECK (Elevation::changeableByNonRoot (link));
        CHECK (Elevation::changeableByNonRoot (scratch / "missing"));
        // A relative path counts as changeable too, whatever file it would resolve to.
        CHECK (Elevation::changeableByNonRoot (juce::File::createFileWithoutCheckingPath ("bin/td_installer")));
    }

    SECTION ("the running program is the file the kernel runs")
    {
        // runningProgram must agree with JUCE's currentExecutableFile.
        CHECK (Elevation::runningProgram() == juce::File::getSpecialLocation (juce::File::currentExecutableFile));
    }
}
#endif
