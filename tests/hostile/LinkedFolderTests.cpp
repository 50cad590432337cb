// Plug-in folders reached through links: followed where only root, or only the user whose
// folder it all is, could have aimed them; refused, with the link named, everywhere else.
// Runs as root in a private mount namespace (see tests/CMakeLists.txt).
#include "helpers/Mounts.h"
#include "helpers/OtherUsers.h"
#include "helpers/ScratchFolder.h"
#include "helpers/TestArchive.h"
#include "install/item/ArchiveInstaller.h"
#include "install/item/InstalledState.h"

#include <catch2/catch_test_macros.hpp>

namespace
{
// Fixture that gives each folder a chosen owner under a scratch folder. install and stateOf then
// run the real installer and state reader on any VST3 folder a section builds from links.
struct LinkedFolders
{
    ScratchFolder scratch;
    const uid_t user = OtherUsers::unused();
    // A second unused uid, taken with index 1, that owns the folders standing for another user.
    const uid_t neighbour = OtherUsers::unused (1);
    const juce::File home = scratch / "home";
    // A one-entry archive: Item.vst3/Contents/module, holding the text "module".
    const juce::MemoryBlock archive = zipOf ({ { "Item.vst3/Contents/module", "module" } });

    LinkedFolders()
    {
        // Mode 0755 on the scratch folder, so only its owner can add or replace entries there.
        REQUIRE (chmod (scratch.folder.getFullPathName().toRawUTF8(), 0755) == 0);

        // Parents are listed before their children so each is owned before its child is made.
        // Owner 0u is root, so root/plugins is root's.
        for (const auto& [folder, owner] : { std::pair { home, user },
                                             { home.getChildFile ("data"), user },
                                             { scratch / "neighbour", neighbour },
                                             { scratch / "neighbour/plugins", neighbour },
                                             { scratch / "root/plugins", 0u } })
        {
            REQUIRE (folder.createDirectory());
            REQUIRE (OtherUsers::own (folder, owner, 0755));
        }
    }

    // Installs the archive as bundle Item.vst3 into the folder. On refusal, the Result's message
    // is what the sections match against.
    juce::Result install (const juce::File& folder) const
    {
        return ArchiveInstaller (folder, "Item.vst3").install (archive.getData(), archive.getSize());
    }

    // The folder fills the first slot, the one stateOf reads for Format::VST3. The other two slots
    // are left empty.
    FormatState stateOf (const juce::File& folder) const
    {
        return InstalledState ("Item", { folder, {}, {} }).stateOf (Format::VST3);
    }
};
}  // namespace

TEST_CASE ("Links on a plug-in folder's path are followed only where no other user could aim them", "[hostile]")
{
    Mounts::require();
    LinkedFolders setup;
    const auto& scratch = setup.scratch;

    SECTION ("root's link in root's folder: installs, reads installed, uninstalls")
    {
        // Root's link in root's own scratch folder, so plink/plugins resolves to root/plugins.
        REQUIRE (OtherUsers::link (scratch / "plink", (scratch / "root").getFullPathName(), 0));
        const auto folder = scratch / "plink/plugins";

        REQUIRE (setup.install (folder));
        CHECK ((scratch / "root/plugins/Item.vst3/Contents/module").existsAsFile());
        CHECK (setup.stateOf (folder).installed);
        CHECK (setup.stateOf (folder).reason.isEmpty());
        // Uninstalling through the link removes the bundle but leaves the link itself in place.
        CHECK (ArchiveInstaller (folder, "Item.vst3").uninstall());
        CHECK_FALSE ((scratch / "root/plugins/Item.vst3").exists());
        CHECK ((scratch / "plink").isSymbolicLink());
    }

    SECTION ("a user's link in their own folder to their own folder, relative and absolute")
    {
        // The relative target "data" resolves against the link's own folder, home, giving
        // home/data.
        REQUIRE (OtherUsers::link (setup.home.getChildFile (".vst3"), "data", setup.user));
        REQUIRE (OtherUsers::link (setup.home.getChildFile (".clap"),
                                   setup.home.getChildFile ("data/clap").getFullPathName(), setup.user));

        REQUIRE (setup.install (setup.home.getChildFile (".vst3")));
        CHECK (setup.home.getChildFile ("data/Item.vst3/Contents/module").existsAsFile());
        CHECK (setup.stateOf (setup.home.getChildFile (".vst3")).installed);

        // A folder the walk makes in the user's own folder becomes theirs.
        REQUIRE (setup.install (setup.home.getChildFile (".clap")));
        // data/clap did not exist before this install, so the walk made it. Its owner must be the
        // user, not root.
        CHECK (OtherUsers::ownerOf (setup.home.getChildFile ("data/clap")) == setup.user);
        CHECK (setup.stateOf (setup.home.getChildFile (".clap")).installed);
    }

    SECTION ("a user's link to root's folder, or to another user's, is refused and named")
    {
        // One target is root's folder and the other is the neighbour's. Both are reached through a
        // link the user owns.
        for (const auto& [name, target] :
             { std::pair { "to-root", scratch / "root" }, { "to-neighbour", scratch / "neighbour" } })
        {
            const auto link = setup.home.getChildFile (name);
            REQUIRE (OtherUsers::link (link, target.getFullPathName(), setup.user));
            const auto folder = link.getChildFile ("plugins");
            INFO (name);

            const auto result = setup.install (folder);
            CHECK (result.failed());
            CHECK (result.getErrorMessage().contains (link.getFullPathName()));
            // The message names the link and the uid that owns it.
            CHECK (result.getErrorMessage().contains ("uid " + juce::String (setup.user)));
            CHECK_FALSE (target.getChildFile ("plugins/Item.vst3").exists());

            const auto state = setup.stateOf (folder);
            CHECK_FALSE (state.installed);
            // The state reader reports the same text the installer failed with.
            CHECK (state.reason == result.getErrorMessage());
            CHECK (ArchiveInstaller (folder, "Item.vst3").uninstall().failed());
        }

        // Root's item there stays root's whatever the user's link says.
        REQUIRE (ScratchFolder::write (scratch / "root/plugins/Item.vst3/keep", "root's"));
        // The user's link already has an item behind it that root wrote. It must neither read as
        // installed nor be removed.
        CHECK_FALSE (setup.stateOf (setup.home.getChildFile ("to-root/plugins")).installed);
        CHECK (ArchiveInstaller (setup.home.getChildFile ("to-root/plugins"), "Item.vst3").uninstall().failed());
        CHECK ((scratch / "root/plugins/Item.vst3/keep").existsAsFile());
    }

    SECTION ("a link that another user could replace, or root's link in a user's folder, is refused")
    {
        // Mode 0777 without the sticky bit lets any user replace entries, so root's link there is
        // refused. The second link is root's, but it sits in home, which the user owns, and it is
        // refused too.
        const auto shared = scratch / "shared";
        REQUIRE (shared.createDirectory());
        REQUIRE (chmod (shared.getFullPathName().toRawUTF8(), 0777) == 0);
        REQUIRE (OtherUsers::link (shared.getChildFile ("link"), (scratch / "root").getFullPathName(), 0));
        REQUIRE (OtherUsers::link (setup.home.getChildFile ("root-made"), (scratch / "root").getFullPathName(), 0));

        for (const auto& link : { shared.getChildFile ("link"), setup.home.getChildFile ("root-made") })
        {
            const auto result = setup.install (link.getChildFile ("plugins"));
            CHECK (result.getErrorMessage().contains (
                "a link that a user other than root controls: " + link.getFullPathName() + " (owned by root)"));
        }

        CHECK_FALSE ((scratch / "root/plugins/Item.vst3").exists());
    }

    SECTION ("a user's link in a sticky folder that anyone may write is the user's, not the folder owner's")
    {
        const auto sticky = scratch / "sticky";
        REQUIRE (sticky.createDirectory());
        // Mode 01777 adds the sticky bit, so only the owner of an entry can replace it. The error
        // therefore blames the link's owner rather than the folder's.
        REQUIRE (chmod (sticky.getFullPathName().toRawUTF8(), 01777) == 0);
        const auto link = sticky.getChildFile ("link");
        REQUIRE (OtherUsers::link (link, (scratch / "root").getFullPathName(), setup.user));

        const auto result = setup.install (link.getChildFile ("plugins"));
        CHECK (result.getErrorMessage()
               == "the path holds a link that a user other than root controls: " + link.getFullPathName()
                      + " (owned by uid " + juce::String (setup.user)
                      + "), which leads into a folder owned by root: " + (scratch / "root/plugins").getFullPathName());
        CHECK_FALSE ((scratch / "root/plugins/Item.vst3").exists());
    }

    SECTION ("a loop of links, or more links in a row than the kernel follows, fails plainly")
    {
        // Two root links aimed at each other, which never reach a folder.
        REQUIRE (OtherUsers::link (scratch / "loop-a", (scratch / "loop-b").getFullPathName(), 0));
        REQUIRE (OtherUsers::link (scratch / "loop-b", (scratch / "loop-a").getFullPathName(), 0));

        // Root's links in root's folder, each to the next: 40 lead to the folder, 41 do not.
        for (int i = 0; i < 41; ++i)
            REQUIRE (OtherUsers::link (scratch / ("chain" + juce::String (i)),
                                       (scratch / ("chain" + juce::String (i + 1))).getFullPathName(), 0));

        // chain41 is a real folder. From chain1 the path passes through chain1 to chain40, 40
        // links, and installs. From chain0 it would take 41.
        REQUIRE ((scratch / "chain41").createDirectory());
        CHECK (setup.install (scratch / "chain1/plugins"));
        CHECK ((scratch / "chain41/plugins/Item.vst3/Contents/module").existsAsFile());

        // The loop and the 41-link chain both fail with the same message, and the state reader
        // reports it too.
        for (const auto& folder : { scratch / "loop-a/plugins", scratch / "chain0/plugins" })
        {
            const auto result = setup.install (folder);
            CHECK (result.getErrorMessage() == "too many links on the way to " + folder.getFullPathName());
            CHECK (setup.stateOf (folder).reason == result.getErrorMessage());
        }
    }
}
