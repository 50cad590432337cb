#pragma once

#include "ExtractedFile.h"
#include "install/text/NativeName.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

class RemovalRule;

// An open folder below which every operation works through the handle, never by
// resolving a path again, and never follows a link (a reparse point on Windows).
//
// The program runs as root (administrator) and writes into plug-in folders that
// users may own. A path checked a moment ago may lead elsewhere now; a handle to a
// folder keeps meaning that folder whatever its owner renames or replaces around it.
// Whatever that owner does, the worst they can make an operation here do is fail, or
// act on something inside their own folder.
class FolderHandle final
{
public:
    using Native = ExtractedFile::Native;

    FolderHandle() = default;
    FolderHandle (FolderHandle&&) noexcept = default;
    FolderHandle& operator= (FolderHandle&&) noexcept = default;

    bool isOpen() const { return handle.isOpen(); }

    // Opens a folder by its absolute path, following a link on the way only where no
    // ordinary user could have aimed it elsewhere (see PathWalk; on Windows a link or
    // junction is never followed). With createMissing, folders missing on the way are made
    // (0755); one that another install made a moment ago is as good as one made here.
    // whyNot, when given, says in plain words why the folder could not be opened; errno
    // tells the kind (ENOENT: a part is missing).
    static FolderHandle open (const juce::File& folder, bool createMissing, juce::String* whyNot = nullptr);

    Native native() const { return handle.get(); }

    // POSIX only (FolderHandle_posix.cpp): the file system's root, where a walk by parts starts.
    static FolderHandle root();

    // POSIX only: the folder that item, opened as itself (O_PATH), stands for.
    static FolderHandle reopen (Native item);

    // A folder inside this one, never through a link; see open() for createMissing.
    FolderHandle openChild (const NativeName& name, bool createMissing) const;

    // POSIX only: makes the folder name (0755, given to owner when one is named): first under a fresh
    // name, opened and checked as the new empty folder made here, given its mode and
    // owner, and only then renamed into place, never replacing anything. The owner of this
    // folder cannot slip anything else under the new name to be given the mode or owner.
    // One that another install made meanwhile is opened as it is, and changed in nothing.
    struct Owner
    {
        juce::uint32 user;   // uid_t
        juce::uint32 group;  // gid_t
    };

    FolderHandle makeChild (const NativeName& name, std::optional<Owner> owner = std::nullopt) const;

    // A new folder with a name nobody can guess, prefix + 16 hex digits, readable by
    // its owner only while it is worked in. An existing folder is never taken, nor one that
    // the owner of this folder traded in for it, whether or not the file system keeps birth
    // times: on POSIX it is made inside a holder from makeHolder and moved out. Empty when
    // it cannot be made: errno says why (EAGAIN when what was made was traded away), and
    // whyNot, when given, says so in words when the system made a folder that cannot be
    // shown to be the one made here.
    FolderHandle makeUniqueChild (const juce::String& prefix, juce::String& madeName,
                                  juce::String* whyNot = nullptr) const;

    // Whether name follows makeUniqueChild's pattern for prefix.
    static bool isUniqueChildName (const NativeName& name, const juce::String& prefix);

    // A new regular file (0644), opened for writing; never an existing file or a link.
    // Empty when it cannot be made.
    std::unique_ptr<ExtractedFile> createFile (const NativeName& name) const;

    enum class Kind
    {
        missing,
        file,
        folder,
        other,
        unknown
    };

    // What the name is, not following a link (a link is "other").
    Kind kindOf (const NativeName& name) const;

    // Whether a folder named name is owned by this process's user and not a link. The
    // handle's own folder when name is empty.
    bool isOwnFolder (const NativeName& name = {}) const;

    // Whether it is moreover private to that user (0700, set-group-ID or not), as
    // makeUniqueChild makes them and no installed item is: a folder owner cannot pass one
    // off for the other.
    bool isPrivateFolder (const NativeName& name = {}) const;

    // What keeps name from counting as installed by this process: empty when it belongs
    // to this process's user and carries exactly the installer's mode (folders 0755, files
    // 0644: no set-id bits, no write for group or others); otherwise the owner or the mode
    // found, in words. A link is never followed.
    juce::String protectionProblem (const NativeName& name) const;

    // POSIX only: the same of what an open descriptor's fstat found.
    static juce::String protectionProblem (const struct stat& info);

    // Every name in the folder, as the bytes the system holds.
    std::vector<NativeName> childNames() const;

    // Removes name: a file or a link is unlinked (a link is never followed), a folder
    // is emptied through its own handle (see TreeRemoval: any depth and width), then
    // removed. Missing counts as removed. Goes on past failures, removing what it can;
    // with a deadline (a Time::getMillisecondCounterHiRes() value, 0 for none) it stops
    // once that has passed. A rule, when given, decides which folders may be emptied (a
    // refused one is left whole, with errno EPERM). errno tells what stopped it.
    bool removeChild (const NativeName& name, double deadline = 0, const RemovalRule* rule = nullptr) const;
    bool removeContents (double deadline = 0, const RemovalRule* rule = nullptr) const;

    // Removes name only when it is still this very folder (and then only when empty).
    bool removeEmptyChild (const NativeName& name, const FolderHandle& expected) const;

    // Renames within one file system, never copying. exchange swaps two existing items
    // in one step; otherwise an existing destination is never replaced.
    enum class Move
    {
        noReplace,
        exchange
    };

    // Fails with notSupported where the file system has no atomic exchange.
    enum class MoveResult
    {
        moved,
        destinationMissing,
        notSupported,
        failed
    };

    MoveResult move (const NativeName& name, const FolderHandle& destination, const NativeName& newName, Move) const;

    // Makes this folder's entries (and with recursive, those of every folder below it)
    // safe on disk.
    bool sync (bool recursive = false) const;

    // 16 hex digits nobody can guess, from the system's random source; empty when it fails.
    // The one source of the names that nobody else may choose.
    static juce::String randomHex();

private:
    explicit FolderHandle (Native);
    // A private folder prefix + 16 hex digits, made new by makeNewFolder.
    FolderHandle makeHolder (const juce::String& prefix, juce::String& madeName, juce::String* whyNot) const;
    // The private folder name, made new and used only when it is shown to be the one made
    // here: empty, writable by nobody else and (where birth times are kept) no older than
    // the making; whyNot says why when that check fails.
    FolderHandle makeNewFolder (const NativeName& name, juce::String& whyNot) const;
    bool sync (int depth) const;
    static bool randomBytes (void* bytes, size_t size);

    // A folder deeper than this is refused rather than holding a handle per level.
    static constexpr int deepestFolder = 200;

    OwnedHandle handle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderHandle)
};
