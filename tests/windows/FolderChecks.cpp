// The handle-based file work the installer does on Windows, on Windows' own API (under
// Wine here): names as WTF-8, folders opened part by part and never through a link,
// files made new, renames that never replace, removal by handle.
#include "Checks.h"
#include "platform/windows/WindowsFolders.h"
#include "platform/windows/WindowsPlatform.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

namespace
{
bool exists (const std::wstring& path)
{
    return GetFileAttributesW (path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void makeFile (const std::wstring& path, const std::string& content = "x")
{
    const auto file = CreateFileW (path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile (file, content.data(), (DWORD) content.size(), &written, nullptr);
    CloseHandle (file);
}

/** Holds a handle for the length of a check, and closes it. */
struct Held
{
    explicit Held (void* h) : handle (h) {}
    ~Held() { WindowsFolders::close (handle); }
    Held (const Held&) = delete;
    Held& operator= (const Held&) = delete;
    void* handle;
};

void checkNames()
{
    const std::wstring wellFormed = L"Glass Tu\u0308ndra \u2713 \U0001D11E";
    std::string utf8 (wellFormed.size() * 4, '\0');
    utf8.resize ((size_t) WideCharToMultiByte (CP_UTF8, 0, wellFormed.data(), (int) wellFormed.size(), utf8.data(),
                                               (int) utf8.size(), nullptr, nullptr));
    check (WindowsFolders::wtf8 (wellFormed.data(), wellFormed.size()) == utf8
               && WindowsFolders::units (utf8) == wellFormed,
           "names: a well-formed name is its UTF-8, and back");

    const std::wstring lone { L'a', (wchar_t) 0xd800, L'b', (wchar_t) 0xdc00 };
    const auto bytes = WindowsFolders::wtf8 (lone.data(), lone.size());
    check (bytes
                   == "a\xed\xa0\x80"
                      "b\xed\xb0\x80"
               && WindowsFolders::units (bytes) == lone,
           "names: lone surrogates keep their own three bytes, and come back as they were");

    unsigned char first[16] {}, second[16] {}, zero[16] {};
    check (WindowsFolders::randomBytes (first, 16) && WindowsFolders::randomBytes (second, 16)
               && std::memcmp (first, second, 16) != 0 && std::memcmp (first, zero, 16) != 0,
           "names: the random bytes of unique names differ from call to call");
}

void checkOpening (const std::wstring& base)
{
    // Another process's working folder is held without delete sharing (here this one's).
    wchar_t working[MAX_PATH] {};
    GetCurrentDirectoryW (MAX_PATH, working);
    SetCurrentDirectoryW (base.c_str());
    const auto deep = base + L"\\made\\on\\the way";
    Held made (WindowsFolders::openFolder (deep, true));
    SetCurrentDirectoryW (working);
    const auto path = made.handle != nullptr ? WindowsFolders::finalPath (made.handle) : std::wstring();
    check (made.handle != nullptr && exists (deep) && path.size() > 8 && path.substr (path.size() - 8) == L"\\the way",
           "folders: missing folders on the way are made, past a working folder, and the handle's path is the "
           "folder's");

    errno = 0;
    check (WindowsFolders::openFolder (base + L"\\made\\..\\made", false) == nullptr
               && WindowsFolders::openFolder (L"made\\on", false) == nullptr
               && WindowsFolders::openFolder (base + L"\\not there", false) == nullptr && errno == ENOENT,
           "folders: a path that steps up, a relative one and a missing one are refused");

    // A link on the way, aimed at a folder elsewhere: refused, and nothing is made there.
    const auto elsewhere = base + L"\\elsewhere";
    CreateDirectoryW (elsewhere.c_str(), nullptr);
    const auto linked = makeLink (elsewhere, base + L"\\linked");
    errno = 0;
    const auto through = WindowsFolders::openFolder (base + L"\\linked\\inside", true);
    check (linked && through == nullptr && errno == ELOOP && ! exists (elsewhere + L"\\inside"),
           "folders: a link on the path is never followed, and nothing is made where it leads");
    WindowsFolders::close (through);

    Held folder (WindowsFolders::openFolder (base, false));
    check (WindowsFolders::kindOf (folder.handle, L"linked") == WindowsFolders::Kind::other
               && WindowsFolders::kindOf (folder.handle, L"made") == WindowsFolders::Kind::folder
               && WindowsFolders::kindOf (folder.handle, L"nothing") == WindowsFolders::Kind::missing,
           "folders: a link reads as other, a folder as a folder, a missing name as missing");
    removeLink (base + L"\\linked");
}

void checkFiles (const std::wstring& base)
{
    Held folder (WindowsFolders::openFolder (base, true));
    const std::wstring name = L"Glass Tu\u0308ndra \u2713.clap";
    Held file (WindowsFolders::createFile (folder.handle, name));
    const std::string content (3 * 1024 * 1024 + 7, 'm');
    const auto written = file.handle != nullptr && WindowsFolders::write (file.handle, content.data(), content.size())
                      && WindowsFolders::finish (file.handle, 1700000000123LL);
    FILETIME time {};
    GetFileTime (file.handle, nullptr, nullptr, &time);
    const auto ms = (((long long) time.dwHighDateTime << 32 | time.dwLowDateTime) / 10000) - 11644473600000LL;
    LARGE_INTEGER size {};
    GetFileSizeEx (file.handle, &size);
    check (written && size.QuadPart == (long long) content.size() && ms == 1700000000123LL,
           "files: made new, written whole and dated");

    check (WindowsFolders::createFile (folder.handle, name) == nullptr, "files: an existing name is never made again");

    auto listed = false;

    for (const auto& child : WindowsFolders::childNames (folder.handle))
        listed = listed || child == name;

    check (listed && WindowsFolders::kindOf (folder.handle, name) == WindowsFolders::Kind::file,
           "files: listed by their names beyond ASCII, and read as files");
}

void checkMoves (const std::wstring& base)
{
    Held from (WindowsFolders::openFolder (base + L"\\from", true));
    Held to (WindowsFolders::openFolder (base + L"\\to", true));
    makeFile (base + L"\\from\\item", "new");
    makeFile (base + L"\\to\\taken", "old");

    check (! WindowsFolders::move (from.handle, L"item", to.handle, L"taken") && exists (base + L"\\from\\item")
               && WindowsFolders::kindOf (to.handle, L"taken") == WindowsFolders::Kind::file,
           "moves: an existing destination is never replaced");
    SetLastError (0);
    check (WindowsFolders::move (from.handle, L"item", to.handle, L"moved") && ! exists (base + L"\\from\\item")
               && exists (base + L"\\to\\moved"),
           "moves: renamed into the destination folder's handle");
}

void checkOwnFolders (const std::wstring& base)
{
    // Wine reports every file of the Unix user that runs it as the process's own user, never
    // the administrators', and an elevated token: a folder made here must count as its own
    // there, or no install could stage anything.
    Held folder (WindowsFolders::openFolder (base, false));
    Held made (WindowsFolders::makeChildFolder (folder.handle, L"staging"));
    check (made.handle != nullptr && exists (base + L"\\staging") && WindowsFolders::isOwnedByThisProcess (made.handle)
               && WindowsPlatform::runsUnderWine() && WindowsPlatform::isProcessElevated(),
           "own folders: a folder made here is held from the start and counts as this process's own under Wine");

    errno = 0;
    check (WindowsFolders::makeChildFolder (folder.handle, L"staging") == nullptr && errno == EEXIST,
           "own folders: a name that is taken is never made again (EEXIST)");

    // Every other Unix user is the anonymous owner to Wine; a folder of theirs is not this
    // process's, whatever it is named.
    const auto foreign = base + L"\\foreign";
    CreateDirectoryW (foreign.c_str(), nullptr);
    const auto given = giveToAnotherUnixUser (foreign);
    Held theirs (WindowsFolders::openChild (folder.handle, L"foreign", false));
    check (given && theirs.handle != nullptr && ! WindowsFolders::isOwnedByThisProcess (theirs.handle)
               && WindowsFolders::ownerOf (theirs.handle).find ("ANONYMOUS") != std::string::npos,
           "own folders: another Unix user's folder is not this process's own, and its owner is named");

    const auto removed = WindowsFolders::removeEmptyChild (folder.handle, L"staging", made.handle);
    WindowsFolders::close (made.handle);
    made.handle = nullptr;
    check (removed && ! exists (base + L"\\staging"), "own folders: the folder made is removed through its handle");
}

void checkRemoval (const std::wstring& base)
{
    // A tree with a link inside that leads out of it: the link goes, what it leads to stays.
    const auto tree = base + L"\\tree";
    const auto outside = base + L"\\outside";
    Held made (WindowsFolders::openFolder (tree + L"\\a\\b\\c", true));
    WindowsFolders::close (made.handle);
    made.handle = nullptr;
    CreateDirectoryW (outside.c_str(), nullptr);
    makeFile (outside + L"\\keep");
    makeFile (tree + L"\\a\\b\\c\\module");
    makeFile (tree + L"\\a\\file");
    const auto linked = makeLink (outside, tree + L"\\a\\b\\out");

    // Windows removes the link as itself; Wine follows a Unix link even when told not to,
    // finds a folder that is not empty and leaves it: either way nothing it leads to goes.
    Held folder (WindowsFolders::openFolder (base, false));
    WindowsFolders::removeChild (folder.handle, L"tree", 200);
    check (linked && ! exists (tree + L"\\a\\file") && ! exists (tree + L"\\a\\b\\c") && exists (outside + L"\\keep"),
           "removal: a tree goes, a link in it never followed, and what the link leads to stays");
    removeLink (tree + L"\\a\\b\\out");
    check (WindowsFolders::removeChild (folder.handle, L"tree", 200) && ! exists (tree)
               && WindowsFolders::removeChild (folder.handle, L"tree", 200),
           "removal: the rest goes, and a missing item counts as removed");

    Held deep (WindowsFolders::openFolder (tree + L"\\1\\2\\3\\4", true));
    WindowsFolders::close (deep.handle);
    deep.handle = nullptr;
    check (! WindowsFolders::removeChild (folder.handle, L"tree", 2) && exists (tree + L"\\1\\2\\3\\4"),
           "removal: a tree deeper than allowed is not emptied below that depth");
    WindowsFolders::removeChild (folder.handle, L"tree", 200);

    // Only the very folder held is removed, never another one put under its name.
    Held empty (WindowsFolders::openChild (folder.handle, L"empty", true));
    Held other (WindowsFolders::openChild (folder.handle, L"other", true));
    check (! WindowsFolders::removeEmptyChild (folder.handle, L"empty", other.handle) && exists (base + L"\\empty"),
           "removal: a folder that is not the one held is left");
    const auto removed = WindowsFolders::removeEmptyChild (folder.handle, L"empty", empty.handle);
    WindowsFolders::close (empty.handle);
    empty.handle = nullptr;
    check (removed && ! exists (base + L"\\empty"), "removal: the very folder held is removed");
    WindowsFolders::close (other.handle);
    other.handle = nullptr;
    WindowsFolders::removeChild (folder.handle, L"other", 200);
}
}  // namespace

void checkFolders (const std::string& scratch)
{
    const auto base = fromUtf8 (scratch) + L"\\folders";
    CreateDirectoryW (fromUtf8 (scratch).c_str(), nullptr);

    // What an earlier run left: Wine removes a Unix link only from the Unix side.
    removeLink (base + L"\\linked");
    removeLink (base + L"\\tree\\a\\b\\out");

    if (exists (base))
    {
        Held parent (WindowsFolders::openFolder (fromUtf8 (scratch), false));
        WindowsFolders::removeChild (parent.handle, L"folders", 200);
    }

    CreateDirectoryW (base.c_str(), nullptr);
    checkNames();
    checkOpening (base);
    checkFiles (base);
    checkMoves (base);
    checkRemoval (base);
    checkOwnFolders (base);
}
