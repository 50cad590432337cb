#include "FolderHandle.h"

#include "FailureReason.h"
#include "RemovalRule.h"
#include "install/text/TextDecoding.h"
#include "platform/windows/WindowsFolders.h"

#include <cerrno>

// The work itself, through handles and never by a path resolved again, is the platform
// layer's (WindowsFolders, where it is tested under Wine); here it becomes the
// framework's names and reasons.

namespace
{
// The platform layer gives no handle as null; a FolderHandle holds none as invalid().
FolderHandle::Native held (void* handle)
{
    return handle != nullptr ? handle : ExtractedFile::invalid();
}
}  // namespace

bool FolderHandle::randomBytes (void* bytes, size_t size)
{
    return WindowsFolders::randomBytes (bytes, size);
}

// The folder is made and opened there in one step, and a folder held open cannot be
// renamed or replaced (see WindowsFolders): the holder's folder is the one just made.
FolderHandle FolderHandle::makeUniqueChild (const juce::String& prefix, juce::String& madeName,
                                            juce::String* whyNot) const
{
    return makeHolder (prefix, madeName, whyNot);
}

FolderHandle FolderHandle::open (const juce::File& folder, bool createMissing, juce::String* whyNot)
{
    const std::wstring path (folder.getFullPathName().toWideCharPointer());
    FolderHandle opened (held (WindowsFolders::openFolder (path, createMissing)));

    if (! opened.isOpen() && whyNot != nullptr)
        *whyNot = errno == ELOOP
                    ? "the path holds a link or junction, which is never followed: " + folder.getFullPathName()
                    : FailureReason::ofError (errno, folder.getFullPathName());

    return opened;
}

FolderHandle FolderHandle::makeNewFolder (const NativeName& name, juce::String& whyNot) const
{
    // Made and opened in one step: the handle is the very folder made, and empty.
    FolderHandle made (held (WindowsFolders::makeChildFolder (native(), name.wide())));

    if (! made.isOpen() || made.isOwnFolder())
        return made;

    // One that a later clean-up could not tell for this program's own goes now, through
    // the handle that shows it is.
    const auto owner = WindowsFolders::ownerOf (made.native());
    whyNot = "the folder " + name.shown() + " it made there belongs to "
           + TextDecoding::escaped (owner.data(), owner.size())
           + ", not to whom this process's folders belong, and was removed";
    removeEmptyChild (name, made);
    errno = EPERM;
    return {};
}

FolderHandle FolderHandle::openChild (const NativeName& name, bool createMissing) const
{
    return FolderHandle (held (WindowsFolders::openChild (native(), name.wide(), createMissing)));
}

std::unique_ptr<ExtractedFile> FolderHandle::createFile (const NativeName& name) const
{
    const auto file = WindowsFolders::createFile (native(), name.wide());
    return file != nullptr ? std::make_unique<ExtractedFile> (file) : nullptr;
}

FolderHandle::Kind FolderHandle::kindOf (const NativeName& name) const
{
    switch (WindowsFolders::kindOf (native(), name.wide()))
    {
        case WindowsFolders::Kind::missing: return Kind::missing;
        case WindowsFolders::Kind::file: return Kind::file;
        case WindowsFolders::Kind::folder: return Kind::folder;
        case WindowsFolders::Kind::other: return Kind::other;
        case WindowsFolders::Kind::unknown: break;
    }

    return Kind::unknown;
}

bool FolderHandle::isOwnFolder (const NativeName& name) const
{
    const auto folder = name.isEmpty() ? FolderHandle() : openChild (name, false);
    return WindowsFolders::isOwnedByThisProcess (name.isEmpty() ? native() : folder.native());
}

bool FolderHandle::isPrivateFolder (const NativeName& name) const
{
    // Folders here carry no mode bits; the access list is the plug-in folder's.
    return isOwnFolder (name);
}

juce::String FolderHandle::protectionProblem (const NativeName&) const
{
    // Items inherit the plug-in folder's access list; there are no modes to compare.
    return {};
}

std::vector<NativeName> FolderHandle::childNames() const
{
    std::vector<NativeName> names;

    for (const auto& name : WindowsFolders::childNames (native()))
        names.push_back (NativeName::fromWide (name.data(), name.size()));

    return names;
}

bool FolderHandle::removeChild (const NativeName& name, double, const RemovalRule*) const
{
    return WindowsFolders::removeChild (native(), name.wide(), deepestFolder);
}

bool FolderHandle::removeContents (double, const RemovalRule*) const
{
    return WindowsFolders::removeContents (native(), deepestFolder);
}

bool FolderHandle::removeEmptyChild (const NativeName& name, const FolderHandle& expected) const
{
    return WindowsFolders::removeEmptyChild (native(), name.wide(), expected.native());
}

FolderHandle::MoveResult FolderHandle::move (const NativeName& name, const FolderHandle& destination,
                                             const NativeName& newName, Move how) const
{
    if (how == Move::exchange)
        return kindOf (name) == Kind::missing || destination.kindOf (newName) != Kind::missing
                 ? MoveResult::notSupported
                 : MoveResult::destinationMissing;

    return WindowsFolders::move (native(), name.wide(), destination.native(), newName.wide()) ? MoveResult::moved
                                                                                              : MoveResult::failed;
}

bool FolderHandle::sync (bool recursive) const
{
    return recursive ? sync (0) : true;
}

bool FolderHandle::sync (int) const
{
    // NTFS journals every change of names; a rename is on disk once its log record is,
    // which the file system flushes itself. Files are flushed by ExtractedFile.
    return true;
}
