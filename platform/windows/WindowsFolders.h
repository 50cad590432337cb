#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The handle-based file work the installer does on Windows, in plain C++ and Win32, so it
// builds with any Windows compiler and is tested without the application framework.
// Handles are HANDLEs (null or INVALID_HANDLE_VALUE for none; the functions here give null);
// names are single entries as UTF-16 units, never paths.
//
// Windows has no openat(): a child is reached by the held folder's final path and the
// child's name, which stays safe because every folder handle here is held without delete
// sharing (the folder cannot be renamed or replaced while it is held, nor can any folder
// above it while something inside is open) and with FILE_FLAG_OPEN_REPARSE_POINT, so a
// junction, a symbolic link or any other reparse point is opened as itself and refused,
// never followed. Renames and deletions are made on the item's own handle
// (SetFileInformationByHandle with FileRenameInfo relative to the destination folder's
// handle, and FileDispositionInfo), never by a path resolved again. There is no atomic
// exchange: items are swapped in two steps, and an interrupted swap is put right by the
// next clean-up. Failures set errno to the closest POSIX kind (ENOENT, EEXIST, ELOOP,
// EACCES), which the callers' reasons are made from.
namespace WindowsFolders
{
/** A name's UTF-16 units as WTF-8: plain UTF-8 wherever the name is well-formed, a lone
    surrogate kept as its own three bytes, so that every name round-trips. */
std::string wtf8 (const wchar_t* units, size_t count);

/** The units a WTF-8 name stands for; wtf8's inverse. */
std::wstring units (const std::string& wtf8Name);

/** Fills bytes from the system's random number generator. */
bool randomBytes (void* bytes, size_t size);

void close (void* handle);

/** The held item's own path, as the system's units (\\?\ form); empty when unknown. */
std::wstring finalPath (void* handle);

/** Opens an absolute folder part by part from its drive root ("C:\") or share
    ("\\server\share\"), never through a reparse point (errno ELOOP), making missing
    folders with createMissing. Null when it cannot. */
void* openFolder (const std::wstring& path, bool createMissing);

/** The plain folder name inside folder, held without delete sharing and with the right to
    remove it through this handle (removeEmptyChild); null otherwise. */
void* openChild (void* folder, const std::wstring& name, bool createMissing);

/** Makes the folder name (it inherits folder's access list) and gives it held as openChild
    does, in one step: the handle is the very folder made. Null with errno EEXIST when the
    name is taken. */
void* makeChildFolder (void* folder, const std::wstring& name);

/** A new file name opened for writing; never an existing item. Null when it cannot. */
void* createFile (void* folder, const std::wstring& name);

/** The file name inside folder, opened to append to: every write lands at its end. Made when
    missing (it inherits folder's access list; made says so). A reparse point is opened as
    itself and refused (errno ELOOP), and so is anything but a file on a disk (EISDIR).
    Null when it cannot. */
void* openFileToAppend (void* folder, const std::wstring& name, bool& made);

/** How many names (hard links) the held file has; 0 when unknown. */
unsigned linkCount (void* file);

enum class Kind
{
    missing,
    file,
    folder,
    other,  // a reparse point: link, junction, or anything else
    unknown
};

Kind kindOf (void* folder, const std::wstring& name);

/** Whether the held item belongs to whom this process's new items belong: the administrators
    or SYSTEM for an elevated process, the process's own user for one that is not. Wine takes
    a file's owner from its Unix owner and knows two: the Unix user that runs Wine, which it
    reports as the process's own user, and everyone else, anonymous; nothing there belongs to
    the administrators. So under Wine alone the process's own user counts, elevated or not. */
bool isOwnedByThisProcess (void* item);

/** The held item's owner as an account name ("DOMAIN\name"), else its SID; empty when unknown. */
std::string ownerOf (void* item);

std::vector<std::wstring> childNames (void* folder);

/** Removes name (a folder with everything in it, to the given depth; a reparse point as
    itself). Missing counts as removed. Goes on past failures, removing what it can. */
bool removeChild (void* folder, const std::wstring& name, int deepest);
bool removeContents (void* folder, int deepest);

/** Removes name only when it is still the very folder expected holds (from openChild),
    through that handle; it goes once the last handle to it is closed. */
bool removeEmptyChild (void* folder, const std::wstring& name, void* expected);

/** Renames name to newName in destination, never replacing anything there. */
bool move (void* folder, const std::wstring& name, void* destination, const std::wstring& newName);

/** Writes all of data to the file. */
bool write (void* file, const void* data, size_t size);

/** Gives the file its times (milliseconds since 1970) and flushes it to the disk. */
bool finish (void* file, std::int64_t millisecondsSince1970);
}  // namespace WindowsFolders
