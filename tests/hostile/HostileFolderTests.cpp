// A user who owns a plug-in folder races the installer from an ordinary account with
// five attacks, and builds trees no item has for it to remove; root-only files and
// another user's outside the folder must come through untouched.
// Runs as root in a private mount namespace (see tests/CMakeLists.txt).
#include "helpers/HeldStill.h"
#include "helpers/KilledOnExit.h"
#include "helpers/Mounts.h"
#include "helpers/OtherUsers.h"
#include "helpers/ScratchFolder.h"
#include "install/item/ArchiveInstaller.h"
#include "install/fs/FailureReason.h"
#include "install/fs/FolderHandle.h"
#include "install/fs/LogFile.h"
#include "install/fs/RemovalRule.h"

#include <catch2/catch_test_macros.hpp>
#include <catch2/generators/catch_generators.hpp>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{
// A bundle worth racing: a module of a few MB and a folder of many small files.
juce::MemoryBlock bundleArchive()
{
    juce::ZipFile::Builder builder;
    const juce::Time time (2024, 0, 1, 12, 0);
    juce::MemoryBlock module (3 << 20);
    juce::Random (1).fillBitsRandomly (module.getData(), module.getSize());
    builder.addEntry (new juce::MemoryInputStream (module, true), 0, "Item.vst3/Contents/module", time);
    builder.addEntry (new juce::MemoryInputStream ("about", 5, true), 9, "Item.vst3/Contents/readme", time);

    for (int i = 0; i < 40; ++i)
        builder.addEntry (new juce::MemoryInputStream ("x", 1, true), 9, "Item.vst3/many/f" + juce::String (i), time);

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// Each victim's content, owner and mode.
juce::StringArray victimState (const juce::File& victims)
{
    juce::StringArray lines;

    for (const auto& entry : juce::RangedDirectoryIterator (victims, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        struct stat info
        {};
        lstat (entry.getFile().getFullPathName().toRawUTF8(), &info);
        lines.add (entry.getFile().getRelativePathFrom (victims) + " " + juce::String (info.st_uid) + " "
                   + juce::String::formatted ("%o", (unsigned) (info.st_mode & 07777)) + " "
                   + (S_ISREG (info.st_mode) ? ScratchFolder::contentHash (entry.getFile()) : juce::String()));
    }

    lines.sort (false);
    return lines;
}

// Whether the secret's text turned up in any file the user can reach.
bool secretLeaked (const juce::File& folder, const juce::String& secret)
{
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
        if (! entry.getFile().isSymbolicLink() && entry.getFile().loadFileAsString().contains (secret))
            return true;

    return false;
}
}  // namespace

TEST_CASE ("A user who owns the plug-in folder gains nothing over root", "[hostile]")
{
    Mounts::require();

    const auto attack = GENERATE (as<juce::String> {}, "staging-link", "deletion-link", "prefilled-rename", "path-link",
                                  "neighbour-link");
    INFO ("attack: " << attack);

    ScratchFolder scratch;
    const auto uid = OtherUsers::unused();
    REQUIRE (chmod (scratch.folder.getFullPathName().toRawUTF8(), 0755) == 0);

    // The user's side: a plug-in folder whose whole path below the scratch is theirs,
    // and a folder of theirs on another file system.
    const auto home = scratch / "home";
    const auto plugins = home.getChildFile ("a/plugins");
    REQUIRE (plugins.createDirectory());

    for (const auto& folder : { home, home.getChildFile ("a"), plugins })
        REQUIRE (OtherUsers::own (folder, uid, 0755));

    const auto other = scratch / "other";
    REQUIRE (other.createDirectory());
    REQUIRE (Mounts::run ("mount -t tmpfs -o size=16m,mode=0755,uid=" + juce::String (uid) + " tmpfs "
                          + Mounts::quoted (other)));

    // Root's side: files only root may read, change or delete, some named like what
    // the installer works on.
    const auto victims = scratch / "victim";
    const juce::String secret ("root secret 7f3a");

    for (const auto& [path, text] : std::initializer_list<std::pair<const char*, juce::String>> {
             { "secret", secret },
             { "overwrite", "root data" },
             { "plugins/Item.vst3/keep", "root's own item" },
             { "neighbour/plugins/Item.vst3/keep", "another user's item" } })
        REQUIRE (ScratchFolder::write (victims.getChildFile (path), text));

    for (int i = 0; i < 10; ++i)
        REQUIRE (ScratchFolder::write (victims.getChildFile ("tree/f" + juce::String (i)), "root file"));

    for (const auto& entry : juce::RangedDirectoryIterator (victims, true, "*", juce::File::findFiles))
        REQUIRE (OtherUsers::own (entry.getFile(), 0, 0600));

    // Another ordinary user's plug-in folder, which the first may link to but never reach.
    const auto neighbour = OtherUsers::unused (1);

    for (const auto& entry : juce::RangedDirectoryIterator (victims.getChildFile ("neighbour"), true, "*",
                                                            juce::File::findFilesAndDirectories))
        REQUIRE (OtherUsers::own (entry.getFile(), neighbour, entry.isDirectory() ? 0755 : 0600));

    REQUIRE (OtherUsers::own (victims.getChildFile ("neighbour"), neighbour, 0755));

    const auto before = victimState (victims);
    const auto archive = bundleArchive();
    const ArchiveInstaller installer (plugins, "Item.vst3");

    juce::ChildProcess adversary;
    const KilledOnExit guard { adversary };
    REQUIRE (adversary.start (
        juce::StringArray { TEST_ADVERSARY, juce::String (uid), attack, scratch.folder.getFullPathName(), "30" }));

    // Install, uninstall and the start-up clean-up, round after round, while the
    // user attacks; whether each succeeds is up to the user.
    const auto deadline = juce::Time::getMillisecondCounter() + 6000;
    int rounds = 0;

    for (; rounds < 60 && juce::Time::getMillisecondCounter() < deadline; ++rounds)
    {
        installer.install (archive.getData(), archive.getSize());
        installer.uninstall();
        installer.install (archive.getData(), archive.getSize());
        installer.removeLeftovers();
    }

    REQUIRE (ScratchFolder::write (scratch / "stop", {}));
    REQUIRE (adversary.waitForProcessToFinish (120000));  // it stops at its next look; a busy machine delays it
    const auto said = adversary.readAllProcessOutput();
    INFO (said << rounds << " rounds");

    CHECK (adversary.getExitCode() == 0);
    CHECK (said.contains ("control: denied"));
    CHECK (victimState (victims) == before);
    CHECK_FALSE (secretLeaked (home, secret));
    CHECK_FALSE (secretLeaked (other, secret));

    Mounts::run ("umount " + Mounts::quoted (other));
}

namespace
{
// Runs build as the user, a member of group when one is given, in a child process, on a
// descriptor of folder.
template <typename Build>
bool asUser (uid_t uid, const juce::File& folder, Build&& build, std::optional<gid_t> group = std::nullopt)
{
    const auto fd = open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    const auto child = fork();

    if (child == 0)
        _exit (setgroups (group ? 1 : 0, group ? &*group : nullptr) != 0 || setgid (uid) != 0 || setuid (uid) != 0 ? 3
               : build (fd) ? 0
                            : 1);

    close (fd);
    int status = -1;
    return child > 0 && waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

// Folders "a" inside each other, each one with what extras() puts beside the next.
template <typename Extras>
bool chain (int fd, int depth, Extras&& extras)
{
    auto current = dup (fd);

    for (int level = 0; level < depth && current >= 0; ++level)
    {
        if (! extras (current) || mkdirat (current, "a", 0755) != 0)
            break;

        const auto next = openat (current, "a", O_RDONLY | O_DIRECTORY);
        close (current);
        current = next;
    }

    const auto built = current >= 0;
    close (current);
    return built;
}

bool emptyFile (int folder, const char* name)
{
    const auto fd = openat (folder, name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    return fd >= 0 && close (fd) == 0;
}

// The user's trees no installed item has, built in Item.vst3 of their plug-in folder.
bool buildTree (int plugins, const juce::String& shape, const juce::File& victims)
{
    if (mkdirat (plugins, "Item.vst3", 0755) != 0)
        return false;

    const auto item = openat (plugins, "Item.vst3", O_RDONLY | O_DIRECTORY);

    if (shape == "30,000 nested folders")
        return chain (item, 30000, [] (int) { return true; });

    if (shape == "200,000 empty files")
    {
        for (int i = 0; i < 200000; ++i)
            if (! emptyFile (item, ("f" + std::to_string (i)).c_str()))
                return false;

        return true;
    }

    // Links to root's folder and file, a file and a folder at each of 3,000 levels.
    const auto tree = victims.getChildFile ("tree").getFullPathName(),
               secret = victims.getChildFile ("secret").getFullPathName();
    return chain (item, 3000,
                  [&] (int folder)
                  {
                      return symlinkat (tree.toRawUTF8(), folder, "to-root-folder") == 0
                          && symlinkat (secret.toRawUTF8(), folder, "to-root-file") == 0 && emptyFile (folder, "f");
                  });
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

// An empty plug-in folder of root's, on a path that every user may pass through.
juce::File emptyPluginFolder (const ScratchFolder& scratch)
{
    REQUIRE (chmod (scratch.folder.getFullPathName().toRawUTF8(), 0755) == 0);
    const auto plugins = scratch / "plugins";
    REQUIRE (plugins.createDirectory());
    return plugins;
}

double secondsSince (double startMs)
{
    return (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
}

// A soft limit on open files for this process, for as long as the object lives: a test
// of a bounded resource sets the bound it relies on, whatever this machine allows.
struct OpenFileLimit
{
    explicit OpenFileLimit (rlim_t most)
    {
        if (getrlimit (RLIMIT_NOFILE, &saved) != 0)
            return;

        auto lowered = saved;
        lowered.rlim_cur = std::min (most, saved.rlim_max);
        set = setrlimit (RLIMIT_NOFILE, &lowered) == 0;
    }

    ~OpenFileLimit()
    {
        if (set)
            setrlimit (RLIMIT_NOFILE, &saved);
    }

    rlimit saved {};
    bool set = false;
};
}  // namespace

TEST_CASE ("Whatever tree the folder's owner builds, removal takes all of it and follows no link", "[hostile]")
{
    Mounts::require();

    const auto shape =
        GENERATE (as<juce::String> {}, "30,000 nested folders", "200,000 empty files", "links at every level");
    INFO ("tree: " << shape);

    ScratchFolder scratch;
    const auto uid = OtherUsers::unused();
    const auto plugins = emptyPluginFolder (scratch);
    REQUIRE (
        Mounts::run ("mount -t tmpfs -o mode=0755,uid=" + juce::String (uid) + " tmpfs " + Mounts::quoted (plugins)));

    const auto victims = scratch / "victim";
    REQUIRE (ScratchFolder::write (victims.getChildFile ("secret"), "root secret"));
    REQUIRE (ScratchFolder::write (victims.getChildFile ("tree/f"), "root file"));
    const auto before = victimState (victims);

    REQUIRE (asUser (uid, plugins, [&] (int fd) { return buildTree (fd, shape, victims); }));

    // Far fewer handles than the deepest tree has levels: a removal that holds one per
    // level runs out of them.
    const OpenFileLimit limit (1024);
    REQUIRE (limit.set);
    // The removal's time limits are tested on their own; here they only bound a tree that
    // a busy machine takes long to remove, so they are generous.
    ArchiveInstaller installer (plugins, "Item.vst3");
    installer.removalTime = installer.cleanupTime = juce::RelativeTime::minutes (10.0);
    const auto archive = bundleArchive();
    const auto started = juce::Time::getMillisecondCounterHiRes();

    SECTION ("uninstall removes all of it")
    {
        CHECK (installer.uninstall());
        CHECK (namesIn (plugins).isEmpty());
    }

    SECTION ("install replaces it and leaves no staging folder")
    {
        CHECK (installer.install (archive.getData(), archive.getSize()));
        CHECK (namesIn (plugins) == juce::StringArray { "Item.vst3" });
        CHECK (plugins.getChildFile ("Item.vst3/Contents/module").existsAsFile());
    }

    SECTION ("the clean-up leaves what its time does not allow, and the next one finishes it")
    {
        // An install stopped after the swap: the earlier item waits in the staging folder.
        const auto staging = plugins.getChildFile (installer.stagingPrefix() + "0123456789abcdef");
        REQUIRE (mkdir (staging.getFullPathName().toRawUTF8(), 0700) == 0);
        REQUIRE (setxattr (staging.getFullPathName().toRawUTF8(), RemovalRule::markName, "Item.vst3", 9, 0) == 0);
        REQUIRE (plugins.getChildFile ("Item.vst3").moveFileTo (staging.getChildFile ("Item.vst3")));

        ArchiveInstaller hurried (plugins, "Item.vst3");
        hurried.cleanupTime = juce::RelativeTime::milliseconds (1);
        const auto left = hurried.removeLeftovers();
        REQUIRE (left.size() == 1);
        CHECK (left[0].path == staging);
        CHECK (left[0].why.contains ("time for this start ran out"));

        CHECK (installer.removeLeftovers().empty());
        CHECK (namesIn (plugins).isEmpty());
    }

    // Linear work: a removal that went back over the tree for each level would take hours.
    CHECK (secondsSince (started) < 600.0);
    CHECK (victimState (victims) == before);
    Mounts::run ("umount " + Mounts::quoted (plugins));
}

TEST_CASE ("A removal that the item's owner keeps feeding stops at its deadline", "[hostile]")
{
    ScratchFolder scratch;
    const auto plugins = scratch / "plugins";
    const auto archive = bundleArchive();
    ArchiveInstaller installer (plugins, "Item.vst3");
    REQUIRE (installer.install (archive.getData(), archive.getSize()));
    installer.removalTime = juce::RelativeTime::seconds (2.0);

    // Chains deeper than the removal holds open, as fast as they can be made, until the
    // removal returns or for 30 s after it began: a removal without its deadline would
    // still be at work when the feeding stops.
    std::atomic<bool> feeding { true };
    std::atomic<int> chains { 0 };
    std::atomic<double> removalBegan { 0.0 };
    std::thread feeder (
        [&, item = installer.target().getFullPathName().toStdString()]
        {
            for (int chain = 0; feeding && (removalBegan == 0.0 || secondsSince (removalBegan) < 30.0);
                 ++chain, ++chains)
            {
                auto path = item + "/c" + std::to_string (chain);

                for (int level = 0; level < 20 && mkdir (path.c_str(), 0755) == 0; ++level)
                    path += "/d";
            }
        });

    while (chains < 100)
        std::this_thread::yield();

    removalBegan = juce::Time::getMillisecondCounterHiRes();
    const auto removed = installer.uninstall();
    const auto seconds = secondsSince (removalBegan);
    feeding = false;
    feeder.join();

    // On a busy machine the feeder may lose the race and the removal end in time; what must
    // never happen is a removal that goes on while it is fed, far past its deadline (20 s of
    // slack for a busy machine, still well short of the feeding's 30 s).
    CHECK (seconds < 22.0);

    if (removed.failed())
        CHECK (removed.getErrorMessage().contains ("could not be removed in the time a removal has"));

    // Tidying up what the feeder made is no part of the behaviour under test: however long
    // a busy machine takes, only the test's own time limit bounds it.
    installer.removalTime = juce::RelativeTime::hours (1.0);
    CHECK (installer.uninstall());
    CHECK_FALSE (installer.target().exists());
}

namespace
{
// The state of the tree at path (owners, modes, contents), wherever in the folder it is.
juce::StringArray treeState (const juce::File& path)
{
    auto lines = victimState (path);
    lines.insert (0, juce::String (OtherUsers::ownerOf (path)));
    return lines;
}
}  // namespace

TEST_CASE ("What the folder's owner renames onto the item's names is never removed for her", "[hostile]")
{
    ScratchFolder scratch;
    const auto uid = OtherUsers::unused(), neighbour = OtherUsers::unused (1);
    const auto plugins = emptyPluginFolder (scratch);
    REQUIRE (OtherUsers::own (plugins, uid, 0755));

    const ArchiveInstaller installer (plugins, "Item.vst3");
    const auto archive = bundleArchive();

    // What root installs there is its own, marked as such, and it replaces and removes it.
    REQUIRE (installer.install (archive.getData(), archive.getSize()));
    REQUIRE (installer.install (archive.getData(), archive.getSize()));
    REQUIRE (installer.uninstall());

    const auto bait = GENERATE (as<juce::String> {}, "a neighbour's folder", "another program's bundle",
                                "root's item of another format", "a private folder of root's");
    INFO (bait);
    const auto made = plugins.getChildFile ("made");
    REQUIRE (ScratchFolder::write (made.getChildFile ("Contents/keep"), "not the installer's"));

    const auto givenTo = bait == "a neighbour's folder" ? neighbour : 0;

    for (const auto& entry : juce::RangedDirectoryIterator (made, true, "*", juce::File::findFilesAndDirectories))
        REQUIRE (OtherUsers::own (entry.getFile(), givenTo, entry.isDirectory() ? 0755 : 0644));

    REQUIRE (OtherUsers::own (made, givenTo, bait == "a private folder of root's" ? 0700 : 0755));

    // The mark names the item it was made for: this program's AAX bundle is not its VST3 one.
    if (bait == "root's item of another format")
        REQUIRE (setxattr (made.getFullPathName().toRawUTF8(), RemovalRule::markName, "Item.aaxplugin", 14, 0) == 0);

    const auto renamed =
        plugins.getChildFile (bait == "a private folder of root's" ? installer.stagingPrefix() + "0123456789abcdef"
                                                                   : juce::String ("Item.vst3"));
    REQUIRE (asUser (uid, plugins,
                     [&] (int fd) { return renameat (fd, "made", fd, renamed.getFileName().toRawUTF8()) == 0; }));
    const auto before = treeState (renamed);

    if (renamed.getFileName() == "Item.vst3")
    {
        const auto why = givenTo != 0 ? "belongs to " + FailureReason::ownerName (givenTo)
                                      : juce::String ("was not made by this program");
        const auto uninstalled = installer.uninstall();
        const auto installed = installer.install (archive.getData(), archive.getSize());
        CHECK (uninstalled.getErrorMessage().contains (why));
        CHECK (installed.getErrorMessage().contains (why));
        CHECK (namesIn (plugins) == juce::StringArray { "Item.vst3" });
    }
    else
    {
        CHECK (installer.leftovers().isEmpty());
        CHECK (installer.install (archive.getData(), archive.getSize()));
        CHECK (installer.uninstall());
    }

    CHECK (installer.removeLeftovers().empty());
    CHECK (treeState (renamed) == before);

    // Swapped onto the item's name while root works, from her own account.
    if (renamed.getFileName() == "Item.vst3")
    {
        REQUIRE (asUser (uid, plugins, [] (int fd) { return renameat (fd, "Item.vst3", fd, "bait") == 0; }));
        const auto swapper = fork();

        if (swapper == 0)
        {
            const auto fd = open (plugins.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
            const auto until = juce::Time::getMillisecondCounter() + 3000;

            if (setgroups (0, nullptr) != 0 || setgid (uid) != 0 || setuid (uid) != 0)
                _exit (3);

            while (juce::Time::getMillisecondCounter() < until)
                if (renameat2 (fd, "bait", fd, "Item.vst3", RENAME_EXCHANGE) != 0)
                    renameat2 (fd, "bait", fd, "Item.vst3", RENAME_NOREPLACE);

            _exit (0);
        }

        for (int round = 0; round < 200; ++round)
        {
            installer.install (archive.getData(), archive.getSize());
            installer.uninstall();
            installer.removeLeftovers();
        }

        int status = -1;
        REQUIRE (waitpid (swapper, &status, 0) == swapper);
        const auto found = plugins.getChildFile ("Item.vst3/Contents/keep").existsAsFile() ? "Item.vst3" : "bait";
        CHECK (treeState (plugins.getChildFile (found)) == before);
    }
}

TEST_CASE ("Inside the owner's own item, a folder that another user put there is left whole", "[hostile]")
{
    ScratchFolder scratch;
    const auto uid = OtherUsers::unused(), neighbour = OtherUsers::unused (1);
    const auto plugins = emptyPluginFolder (scratch);
    REQUIRE (OtherUsers::own (plugins, uid, 0755));

    // Her own copy of the item, with a folder in it that anyone may write; a neighbour's
    // folder in there is his, and she could never empty it herself.
    REQUIRE (asUser (uid, plugins,
                     [] (int fd)
                     {
                         return mkdirat (fd, "Item.vst3", 0755) == 0 && mkdirat (fd, "Item.vst3/Contents", 0755) == 0
                             && fchmodat (fd, "Item.vst3/Contents", 0777, 0) == 0;
                     }));
    REQUIRE (asUser (neighbour, plugins,
                     [] (int fd)
                     {
                         const auto file = mkdirat (fd, "Item.vst3/Contents/his", 0755) == 0
                                             ? openat (fd, "Item.vst3/Contents/his/keep", O_WRONLY | O_CREAT, 0644)
                                             : -1;
                         return file >= 0 && write (file, "his", 3) == 3 && close (file) == 0;
                     }));
    const auto his = plugins.getChildFile ("Item.vst3/Contents/his");
    const auto before = treeState (his);

    const ArchiveInstaller installer (plugins, "Item.vst3");
    CHECK (installer.uninstall().getErrorMessage().contains ("belongs to " + FailureReason::ownerName (neighbour)));
    installer.removeLeftovers();
    CHECK (treeState (his) == before);
}

TEST_CASE ("A folder made for a missing part or for staging is never one that the folder's owner swapped in",
           "[hostile]")
{
    const auto made = GENERATE (as<juce::String> {}, "a missing part", "a staging folder");
    const auto birthTimes = GENERATE (true, false);
    INFO (made << (birthTimes ? "" : ", on a file system without birth times"));
    ScratchFolder scratch;
    const auto uid = OtherUsers::unused();
    const auto plugins = emptyPluginFolder (scratch);

    if (! birthTimes)
    {
        Mounts::require();
        REQUIRE (Mounts::mountExt4WithoutBirthTimes (scratch / "ext4.img", plugins));
        REQUIRE (plugins.getChildFile ("lost+found").deleteRecursively());
    }

    REQUIRE (OtherUsers::own (plugins, uid, 0755));

    // A private folder of root's lies in her folder; whatever folder root has just made
    // there, she trades for it, hoping root opens it up for her in place of its own.
    REQUIRE (mkdir (plugins.getChildFile (".stash").getFullPathName().toRawUTF8(), 0700) == 0);
    struct stat bait
    {};
    REQUIRE (stat (plugins.getChildFile (".stash").getFullPathName().toRawUTF8(), &bait) == 0);
    juce::Thread::sleep (20);  // one that lay there, not one made in the same tick of the clock

    const auto trade = [&]
    {
        asUser (uid, plugins,
                [] (int fd)
                {
                    if (auto* dir = fdopendir (dup (fd)))
                    {
                        while (const auto* entry = readdir (dir))
                            if (entry->d_name[0] != '.' || std::strncmp (entry->d_name, ".plugin-manager", 15) == 0
                                || std::strncmp (entry->d_name, ".Item.vst3.staging-", 19) == 0)
                                renameat2 (fd, entry->d_name, fd, ".stash", RENAME_EXCHANGE);

                        closedir (dir);
                    }

                    return true;
                });
    };

    // The work may fail, saying why (the child that does it writes that down); it must give
    // her nothing, nor work in her stash.
    const auto archive = bundleArchive();
    const auto failures = scratch / "failures";
    const auto work = [&]
    {
        if (made == "a missing part")
            return FolderHandle::open (plugins.getChildFile ("new/deeper"), true).isOpen();

        const auto result = ArchiveInstaller (plugins, "Item.vst3").install (archive.getData(), archive.getSize());
        if (result.failed())
            failures.appendText (result.getErrorMessage() + "\n");

        return result.wasOk();
    };
    const auto tradeAfterEachMkdir = [&] (long call, bool entering, long result)
    {
        if (entering || call != SYS_mkdirat || result != 0)
            return false;

        trade();
        return true;
    };
    CHECK (heldStillAtEachCall (work, tradeAfterEachMkdir) > 0);
    auto baitFound = false;

    // Wherever it went, her stash is still root's, private, empty and unmarked; where birth
    // times show it older, it is never even written in.
    for (const auto& entry : juce::RangedDirectoryIterator (plugins, true, "*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        struct stat info
        {};
        const auto path = entry.getFile().getFullPathName();
        REQUIRE (lstat (path.toRawUTF8(), &info) == 0);

        if (info.st_ino == bait.st_ino)
        {
            baitFound = true;
            CHECK ((info.st_mode & 07777) == 0700);
            CHECK (info.st_uid == 0);
            CHECK (namesIn (entry.getFile()).isEmpty());
            CHECK (getxattr (path.toRawUTF8(), RemovalRule::markName, nullptr, 0) < 0);
            CHECK ((! birthTimes || info.st_mtim.tv_sec == bait.st_mtim.tv_sec));
            CHECK ((! birthTimes || info.st_mtim.tv_nsec == bait.st_mtim.tv_nsec));
        }
    }

    CHECK ((baitFound || ! birthTimes));

    // A failure says what happened; none reads "success" or that the plug-in folder is missing.
    const auto said = failures.loadFileAsString();
    INFO (said);
    CHECK_FALSE (said.containsIgnoreCase ("success"));
    CHECK_FALSE (said.contains ("does not exist"));

    if (! birthTimes)
        Mounts::run ("umount " + Mounts::quoted (plugins));
}

namespace
{
// Whether a tree in state before is still whole under some name in folder.
bool survivesSomewhere (const juce::File& folder, const juce::StringArray& before)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
        if (treeState (entry.getFile()) == before)
            return true;

    return false;
}

// The archive with a byte of its module changed: it fails once its staging folder is at work.
juce::MemoryBlock damaged (juce::MemoryBlock archive)
{
    static_cast<char*> (archive.getData())[archive.getSize() / 2] ^= 0x55;
    return archive;
}
}  // namespace

TEST_CASE ("In a folder that others than its owner may write, her folder is no proof that it may be removed",
           "[hostile]")
{
    const auto grant = GENERATE (as<juce::String> {}, "group write", "an access list");
    INFO (grant);
    ScratchFolder scratch;
    const auto alice = OtherUsers::unused(), bob = OtherUsers::unused (1);
    const auto studio = OtherUsers::unusedGroup();
    const auto plugins = emptyPluginFolder (scratch);
    REQUIRE (OtherUsers::own (plugins, alice, grant == "group write" ? 0775 : 0755));
    REQUIRE (chown (plugins.getFullPathName().toRawUTF8(), alice, studio) == 0);

    if (grant == "an access list")
        REQUIRE (Mounts::run ("setfacl -m u:" + juce::String (bob) + ":rwx " + Mounts::quoted (plugins)));

    // Alice's work, which bob may rename in the shared folder but never delete himself.
    const auto work = plugins.getChildFile ("work");
    REQUIRE (ScratchFolder::write (work.getChildFile ("Contents/notes"), "alice's work"));

    for (const auto& entry : juce::RangedDirectoryIterator (work, true, "*", juce::File::findFilesAndDirectories))
        REQUIRE (OtherUsers::own (entry.getFile(), alice, entry.isDirectory() ? 0755 : 0644));

    REQUIRE (OtherUsers::own (work, alice, 0755));
    const auto before = treeState (work);
    const auto asBob = [&] (auto&& act) { return asUser (bob, plugins, act, studio); };
    CHECK_FALSE (asBob ([] (int fd) { return unlinkat (fd, "work/Contents/notes", 0) == 0; }));
    REQUIRE (asBob ([] (int fd) { return renameat (fd, "work", fd, "Item.vst3") == 0; }));

    // Neither root nor alice's own run removes it on his behalf.
    const ArchiveInstaller installer (plugins, "Item.vst3");
    const auto archive = bundleArchive();
    const auto refusesBoth = [&]
    {
        const auto uninstalled = installer.uninstall(),
                   installed = installer.install (archive.getData(), archive.getSize());
        return uninstalled.getErrorMessage().contains ("carries none of this program's marks")
            && installed.getErrorMessage().contains ("carries none of this program's marks");
    };
    CHECK (refusesBoth());
    CHECK (asUser (alice, plugins, [&] (int) { return refusesBoth(); }));
    CHECK (survivesSomewhere (plugins, before));

    // What root or alice installs there, each replaces and removes.
    REQUIRE (plugins.getChildFile ("Item.vst3").moveFileTo (work));
    CHECK (installer.install (archive.getData(), archive.getSize()));
    CHECK (installer.install (archive.getData(), archive.getSize()));
    CHECK (installer.uninstall());
    CHECK (asUser (alice, plugins,
                   [&] (int)
                   {
                       return installer.install (archive.getData(), archive.getSize())
                           && installer.install (archive.getData(), archive.getSize()) && installer.uninstall();
                   }));
    CHECK (namesIn (plugins) == juce::StringArray { "work" });
    CHECK (treeState (work) == before);
}

TEST_CASE ("A set-group-ID plug-in folder takes installs, and a failed one leaves nothing behind", "[hostile]")
{
    ScratchFolder scratch;
    const auto alice = OtherUsers::unused();
    const auto studio = OtherUsers::unusedGroup();
    const auto plugins = emptyPluginFolder (scratch);
    REQUIRE (chown (plugins.getFullPathName().toRawUTF8(), alice, studio) == 0);
    REQUIRE (chmod (plugins.getFullPathName().toRawUTF8(), 02775) == 0);

    const ArchiveInstaller installer (plugins, "Item.vst3");
    const auto archive = bundleArchive();
    const auto module = plugins.getChildFile ("Item.vst3/Contents/module");
    juce::MemoryBlock expected (3 << 20);
    juce::Random (1).fillBitsRandomly (expected.getData(), expected.getSize());
    const auto installedWhole = [&]
    {
        juce::MemoryBlock found;
        return module.loadFileAsData (found) && found == expected
            && plugins.getChildFile ("Item.vst3/Contents/readme").loadFileAsString() == "about";
    };

    const auto runs = [&] (bool ownRun, auto&& work)
    {
        return ownRun ? asUser (
                   alice, plugins, [&] (int) { return work(); }, studio)
                      : work();
    };

    for (const auto ownRun : { false, true })
    {
        INFO ((ownRun ? "her own run" : "root's run"));
        CHECK (runs (ownRun, [&] { return installer.install (archive.getData(), archive.getSize()).wasOk(); }));
        CHECK (installedWhole());
        CHECK (runs (ownRun, [&] { return installer.install (archive.getData(), archive.getSize()).wasOk(); }));
        CHECK (installedWhole());

        const auto bad = damaged (archive);
        CHECK (runs (ownRun, [&] { return installer.install (bad.getData(), bad.getSize()).failed(); }));
        CHECK (installedWhole());
        CHECK (namesIn (plugins) == juce::StringArray { "Item.vst3" });
        CHECK (runs (ownRun, [&] { return installer.uninstall().wasOk(); }));
        CHECK (runs (ownRun, [&] { return installer.install (bad.getData(), bad.getSize()).failed(); }));
        CHECK (runs (ownRun, [&] { return FolderHandle::open (plugins.getChildFile ("new/deeper"), true).isOpen(); }));
        CHECK (namesIn (plugins) == juce::StringArray { "new" });
        REQUIRE (plugins.getChildFile ("new").deleteRecursively());
    }
}

TEST_CASE ("A log is written only where nobody else could have put the file, and only on a disk", "[hostile]")
{
    ScratchFolder scratch;
    const auto alice = OtherUsers::unused();
    REQUIRE (chmod (scratch.folder.getFullPathName().toRawUTF8(), 0755) == 0);
    const auto logs = scratch / "home/logs";
    REQUIRE (logs.createDirectory());
    REQUIRE (OtherUsers::own (logs.getParentDirectory(), alice, 0755));
    REQUIRE (OtherUsers::own (logs, alice, 0755));

    // Root's private file, left in her folder by an editor run with sudo, moved onto the log's name.
    const auto secret = logs.getChildFile ("notes");
    REQUIRE (ScratchFolder::write (secret, "root's own"));
    REQUIRE (OtherUsers::own (secret, 0, 0600));
    REQUIRE (asUser (alice, logs, [] (int fd) { return renameat (fd, "notes", fd, "install.log") == 0; }));
    const auto log = logs.getChildFile ("install.log");
    CHECK (
        LogFile::append (log.getFullPathName(), "line\n").getErrorMessage().contains ("was not made by this program"));
    CHECK (log.loadFileAsString() == "root's own");
    struct stat info
    {};
    REQUIRE (stat (log.getFullPathName().toRawUTF8(), &info) == 0);
    CHECK ((info.st_mode & 07777) == 0600);

    // A log root makes there is its own to append to; one of root's in its own folder keeps its mode.
    const auto made = logs.getChildFile ("made.log");
    CHECK (LogFile::append (made.getFullPathName(), "one\n"));
    CHECK (LogFile::append (made.getFullPathName(), "two\n"));
    CHECK (made.loadFileAsString() == "one\ntwo\n");
    const auto rootsOwn = scratch / "root.log";
    REQUIRE (ScratchFolder::write (rootsOwn, "kept;"));
    REQUIRE (OtherUsers::own (rootsOwn, 0, 0600));
    CHECK (LogFile::append (rootsOwn.getFullPathName(), "more\n"));
    CHECK (rootsOwn.loadFileAsString() == "kept;more\n");
    REQUIRE (stat (rootsOwn.getFullPathName().toRawUTF8(), &info) == 0);
    CHECK ((info.st_mode & 07777) == 0600);

    // A kernel file is no log: this process's own name stays what it is.
    const juce::File comm ("/proc/" + juce::String (getpid()) + "/comm");
    const auto name = comm.loadFileAsString();
    CHECK (LogFile::append (comm.getFullPathName(), "renamed\n")
               .getErrorMessage()
               .contains ("not a plain file on a disk"));
    CHECK (comm.loadFileAsString() == name);
}
