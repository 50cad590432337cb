/*
 * Checks the three ZIP archives built into the binary data against a fixed byte layout and against
 * the files they must carry. parseArchive finds the end record, walks the central directory from
 * the offset that record gives, and for each central record also reads its local header, so one
 * Entry holds both copies. The layout checks compare these fields with fixed values and with each
 * other. inflateEntry decompresses through zlib to confirm sizes and CRCs, and inflateNamed hands
 * single payload files to the desktop.ini, icon and moduleinfo.json checks. Every helper parses
 * afresh from the embedded bytes, so no state is shared between sections.
 */
#include <catch2/catch_test_macros.hpp>
#include <juce_core/juce_core.h>
#include <zlib.h>

#include "BinaryData.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The installer unpacks these archives with its own reader, which accepts only
// the plain ZIP subset the build tool writes; these checks pin that subset down
// byte by byte, together with the payload the bundles must contain.

namespace
{
using Bytes = std::vector<std::uint8_t>;

// A non-owning view of bytes. It is used for the embedded archives and, in the icon checks, for
// inflated entry data.
struct ArchiveData
{
    const std::uint8_t* data;
    size_t size;
};

// Laid out as a table: one archive per line.
// clang-format off
ArchiveData vst3Archive()  { return { reinterpret_cast<const std::uint8_t*> (BinaryData::vst3_zip), static_cast<size_t> (BinaryData::vst3_zipSize) }; }
ArchiveData clapArchive()  { return { reinterpret_cast<const std::uint8_t*> (BinaryData::clap_zip), static_cast<size_t> (BinaryData::clap_zipSize) }; }
ArchiveData aaxArchive()   { return { reinterpret_cast<const std::uint8_t*> (BinaryData::aax_zip), static_cast<size_t> (BinaryData::aax_zipSize) }; }
// clang-format on

std::uint32_t u16At (const ArchiveData& a, size_t offset)
{
    // Reads two bytes little-endian, low byte first, so bytes 0x50 0x4b read as 0x4b50. The
    // REQUIRE ends the test on an offset past the end instead of reading beyond the data.
    REQUIRE (offset + 2 <= a.size);
    return static_cast<std::uint32_t> (a.data[offset]) | (static_cast<std::uint32_t> (a.data[offset + 1]) << 8);
}

std::uint32_t u32At (const ArchiveData& a, size_t offset)
{
    // Two bounds-checked 16-bit halves, the higher shifted up 16. Bytes 50 4b 05 06 give
    // 0x06054b50.
    return u16At (a, offset) | (u16At (a, offset + 2) << 16);
}

juce::String textAt (const ArchiveData& a, size_t offset, size_t length)
{
    // Takes length bytes at offset as a string, after checking that they all lie within the data.
    REQUIRE (offset + length <= a.size);
    return juce::String (reinterpret_cast<const char*> (a.data + offset), length);
}

//==============================================================================
struct Entry
{
    // The central directory's copy of each field. 16-bit fields are widened to uint32_t like the
    // 32-bit ones.
    juce::String name;
    std::uint32_t versionMadeBy, versionNeeded, flags, method, time, date, crc, compressedSize, size;
    std::uint32_t extraLength, commentLength, diskStart, internalAttributes, externalAttributes, localOffset;

    // The local header's copy of the same facts.
    juce::String localName;
    std::uint32_t localVersionNeeded, localFlags, localMethod, localTime, localDate;
    std::uint32_t localCrc, localCompressedSize, localSize, localExtraLength;
    // Where this entry's data starts: the local header's offset plus its 30 fixed bytes, its name
    // and its own extra field.
    size_t dataOffset;
};

struct Archive
{
    // Where the end-of-central-directory record starts. The fields after it are read from that
    // record.
    size_t endRecordOffset;
    std::uint32_t diskNumber, directoryDisk, entriesOnDisk, totalEntries, directorySize, directoryOffset, commentLength;
    std::vector<Entry> entries;
};

size_t findEndRecord (const ArchiveData& a)
{
    // 22 bytes is the end record's size when its comment is empty.
    REQUIRE (a.size >= 22);

    // Searched backwards like any reader does, so trailing bytes after the record would show.
    for (size_t offset = a.size - 22;; --offset)
    {
        // The end-of-central-directory signature. Searching from size - 22 downwards finds the
        // record nearest the end.
        if (u32At (a, offset) == 0x06054b50)
            return offset;

        // Checked before the decrement, so offset never wraps below zero. The second REQUIRE stops
        // the search once it passes 22 + 0xFFFF bytes from the end, the farthest a record with a
        // 16-bit comment length can start.
        REQUIRE (offset > 0);
        REQUIRE (a.size - offset < 22 + 0x10000);
    }
}

void readLocalHeader (const ArchiveData& a, Entry& e)
{
    // The local header sits where the central record says it does, and must carry the
    // local-file-header signature there.
    const auto p = static_cast<size_t> (e.localOffset);
    REQUIRE (u32At (a, p) == 0x04034b50);
    e.localVersionNeeded = u16At (a, p + 4);
    e.localFlags = u16At (a, p + 6);
    e.localMethod = u16At (a, p + 8);
    e.localTime = u16At (a, p + 10);
    e.localDate = u16At (a, p + 12);
    e.localCrc = u32At (a, p + 14);
    e.localCompressedSize = u32At (a, p + 18);
    e.localSize = u32At (a, p + 22);
    const auto nameLength = u16At (a, p + 26);
    e.localExtraLength = u16At (a, p + 28);
    e.localName = textAt (a, p + 30, nameLength);
    // A header at 0 with a 34-byte name and no extra field gives data at 64.
    e.dataOffset = p + 30 + nameLength + e.localExtraLength;
    REQUIRE (e.dataOffset + e.compressedSize <= a.size);
}

// Reads one central record at p and moves p past it. The same call also reads that entry's local
// header.
Entry readCentralEntry (const ArchiveData& a, size_t& p)
{
    REQUIRE (u32At (a, p) == 0x02014b50);
    Entry e {};
    e.versionMadeBy = u16At (a, p + 4);
    e.versionNeeded = u16At (a, p + 6);
    e.flags = u16At (a, p + 8);
    e.method = u16At (a, p + 10);
    e.time = u16At (a, p + 12);
    e.date = u16At (a, p + 14);
    e.crc = u32At (a, p + 16);
    e.compressedSize = u32At (a, p + 20);
    e.size = u32At (a, p + 24);
    const auto nameLength = u16At (a, p + 28);
    e.extraLength = u16At (a, p + 30);
    e.commentLength = u16At (a, p + 32);
    e.diskStart = u16At (a, p + 34);
    e.internalAttributes = u16At (a, p + 36);
    e.externalAttributes = u32At (a, p + 38);
    e.localOffset = u32At (a, p + 42);
    e.name = textAt (a, p + 46, nameLength);
    // 46 fixed bytes plus the three variable fields: the next record starts right after this one's
    // comment.
    p += 46 + nameLength + e.extraLength + e.commentLength;
    readLocalHeader (a, e);
    return e;
}

// Fills the end-record fields, then reads totalEntries central records one after another from
// directoryOffset.
Archive parseArchive (const ArchiveData& a)
{
    Archive archive {};
    const auto end = findEndRecord (a);
    archive.endRecordOffset = end;
    archive.diskNumber = u16At (a, end + 4);
    archive.directoryDisk = u16At (a, end + 6);
    archive.entriesOnDisk = u16At (a, end + 8);
    archive.totalEntries = u16At (a, end + 10);
    archive.directorySize = u32At (a, end + 12);
    archive.directoryOffset = u32At (a, end + 16);
    archive.commentLength = u16At (a, end + 20);

    auto p = static_cast<size_t> (archive.directoryOffset);

    for (std::uint32_t i = 0; i < archive.totalEntries; ++i)
        archive.entries.push_back (readCentralEntry (a, p));

    // The walk must end exactly where directorySize says the directory ends, so the directory
    // holds no gaps or trailing bytes.
    CHECK (p == static_cast<size_t> (archive.directoryOffset) + archive.directorySize);
    return archive;
}

// Method 0 (stored) copies the data. Method 8 (deflate) goes through zlib. Any other method ends
// the test.
Bytes inflateEntry (const ArchiveData& a, const Entry& e)
{
    // One spare byte shows an entry that inflates to more than its recorded size.
    Bytes out (static_cast<size_t> (e.size) + 1);

    if (e.method == 0)
    {
        REQUIRE (e.compressedSize == e.size);
        // assign replaces the spare-byte buffer, so a stored entry comes back at exactly its
        // recorded size.
        out.assign (a.data + e.dataOffset, a.data + e.dataOffset + e.size);
        return out;
    }

    REQUIRE (e.method == 8);
    z_stream zs {};
    // Window bits of -15 make zlib read raw deflate data with no zlib header, as ZIP stores it.
    REQUIRE (inflateInit2 (&zs, -15) == Z_OK);
    zs.next_in = const_cast<Bytef*> (a.data + e.dataOffset);
    zs.avail_in = static_cast<uInt> (e.compressedSize);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt> (out.size());
    // Z_FINISH asks for the whole entry in one call. If the data would exceed size + 1 bytes,
    // inflate stops short of Z_STREAM_END and the REQUIRE below fails. Output of exactly size + 1
    // fails the size check in checkEntriesInflate.
    const auto result = inflate (&zs, Z_FINISH);
    const auto produced = zs.total_out;
    const auto consumed = zs.total_in;
    inflateEnd (&zs);

    REQUIRE (result == Z_STREAM_END);
    // All compressed bytes must be used, so nothing is left between the stream's end and the next
    // header.
    CHECK (consumed == e.compressedSize);
    out.resize (produced);
    return out;
}

Bytes inflateNamed (const ArchiveData& a, const juce::String& name)
{
    // Returns the first entry whose name matches exactly, including its backslashes. FAIL ends the
    // test, and the return after it is never reached.
    const auto archive = parseArchive (a);

    for (const auto& e : archive.entries)
        if (e.name == name)
            return inflateEntry (a, e);

    FAIL ("no entry named " << name);
    return {};
}

std::uint32_t crcOf (const Bytes& b)
{
    // zlib's CRC-32 started from 0, which is the value ZIP records for each entry.
    return static_cast<std::uint32_t> (crc32 (0, b.data(), static_cast<uInt> (b.size())));
}

//==============================================================================
struct ExpectedEntry
{
    const char* name;
    // 0 means stored, 8 means deflate, as in the entry's method field.
    std::uint32_t method;
    std::int64_t size;  // negative: any non-zero size
};

// Listed in central-directory order, since checkArchiveLayout pairs the tables with entries by
// index. Names use backslash separators, and the directory entry ends with one.
const std::vector<ExpectedEntry> vst3Entries {
    { "Glass Tundra Lights.vst3\\Contents\\", 0, 0 },
    { "Glass Tundra Lights.vst3\\desktop.ini", 8, 80 },
    { "Glass Tundra Lights.vst3\\Plugin.ico", 8, -1 },
    { "Glass Tundra Lights.vst3\\Contents\\Resources\\moduleinfo.json", 8, -1 },
    { "Glass Tundra Lights.vst3\\Contents\\x86_64-win\\Glass Tundra Lights.vst3", 8, 16909792 },
};

// A single file with no directory entry.
const std::vector<ExpectedEntry> clapEntries {
    { "Glass Tundra Lights.clap", 8, 16556512 },
};

// The same layout as the VST3 table, with an x64 folder and no moduleinfo.json.
const std::vector<ExpectedEntry> aaxEntries {
    { "Glass Tundra Lights.aaxplugin\\Contents\\", 0, 0 },
    { "Glass Tundra Lights.aaxplugin\\desktop.ini", 8, 80 },
    { "Glass Tundra Lights.aaxplugin\\Plugin.ico", 8, -1 },
    { "Glass Tundra Lights.aaxplugin\\Contents\\x64\\Glass Tundra Lights.aaxplugin", 8, 16692840 },
};

void checkEndRecord (const ArchiveData& a, const Archive& archive)
{
    // The record takes the file's last 22 bytes, so it has no comment and nothing follows it.
    CHECK (archive.endRecordOffset + 22 == a.size);
    CHECK (archive.commentLength == 0);
    CHECK (archive.diskNumber == 0);
    CHECK (archive.directoryDisk == 0);
    // A single-disk archive whose directory sits directly before the end record.
    CHECK (archive.entriesOnDisk == archive.totalEntries);
    CHECK (static_cast<size_t> (archive.directoryOffset) + archive.directorySize == archive.endRecordOffset);
}

void checkHeaderFields (const Entry& e, const Entry& first)
{
    // Every entry carries version 20, zero flags, no extra field, comment or attributes, and the
    // first entry's time stamp.
    CHECK (e.versionMadeBy == 20);
    CHECK (e.versionNeeded == 20);
    CHECK (e.flags == 0);
    CHECK (e.extraLength == 0);
    CHECK (e.commentLength == 0);
    CHECK (e.diskStart == 0);
    CHECK (e.internalAttributes == 0);
    CHECK (e.externalAttributes == 0);
    CHECK (e.time == first.time);
    CHECK (e.date == first.date);
    // Separators must be backslashes, as in the expected tables.
    CHECK (! e.name.containsChar ('/'));
}

// With flags 0, sizes and CRC live in the local header itself, so every local field must equal its
// central copy.
void checkLocalHeaderMatches (const Entry& e)
{
    CHECK (e.localName == e.name);
    CHECK (e.localVersionNeeded == e.versionNeeded);
    CHECK (e.localFlags == 0);
    CHECK (e.localMethod == e.method);
    CHECK (e.localTime == e.time);
    CHECK (e.localDate == e.date);
    CHECK (e.localCrc == e.crc);
    CHECK (e.localCompressedSize == e.compressedSize);
    CHECK (e.localSize == e.size);
    CHECK (e.localExtraLength == 0);
}

void checkExpectedEntry (const Entry& e, const ExpectedEntry& expected)
{
    CHECK (e.name == juce::String (expected.name));
    CHECK (e.method == expected.method);

    // A negative expected size stands for any size above zero.
    if (expected.size >= 0)
    {
        CHECK (static_cast<std::int64_t> (e.size) == expected.size);
    }
    else
    {
        CHECK (e.size > 0);
    }

    // A name ending in a backslash is a directory entry: stored and empty, with a CRC of 0.
    if (e.name.endsWithChar ('\\'))
    {
        CHECK (e.method == 0);
        CHECK (e.size == 0);
        CHECK (e.compressedSize == 0);
        CHECK (e.crc == 0);
    }
}

// Checks the end record and each entry. It then checks that the archive is packed with no gaps:
// local header 0 starts at byte 0, each next one starts where the previous data ends, and the last
// data ends where the directory begins.
void checkArchiveLayout (const ArchiveData& a, const std::vector<ExpectedEntry>& expected)
{
    const auto archive = parseArchive (a);
    checkEndRecord (a, archive);
    REQUIRE (archive.entries.size() == expected.size());

    size_t nextLocalHeader = 0;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = archive.entries[i];
        INFO ("entry " << i << ": " << e.name);
        checkExpectedEntry (e, expected[i]);
        checkHeaderFields (e, archive.entries.front());
        checkLocalHeaderMatches (e);

        CHECK (e.localOffset == nextLocalHeader);
        // A directory entry whose header is at 0 with a 34-byte name has its data at 64 and size
        // 0, so the next local header must start at 64.
        nextLocalHeader = e.dataOffset + e.compressedSize;
    }

    CHECK (nextLocalHeader == archive.directoryOffset);
}

void checkEntriesInflate (const ArchiveData& a)
{
    const auto archive = parseArchive (a);
    REQUIRE (! archive.entries.empty());

    for (const auto& e : archive.entries)
    {
        INFO (e.name);
        const auto content = inflateEntry (a, e);
        // Catches an entry that inflates to fewer bytes than recorded. The spare byte in
        // inflateEntry catches more.
        CHECK (content.size() == e.size);
        CHECK (crcOf (content) == e.crc);
    }
}

bool validDosStamp (std::uint32_t date, std::uint32_t time)
{
    // DOS packing. The date holds the year since 1980 in bits 9-15, the month in bits 5-8 and the
    // day in bits 0-4. The time holds the hour in bits 11-15, the minute in bits 5-10 and half the
    // seconds in bits 0-4. A date of (40 << 9) | (1 << 5) | 1 reads as the first of January 2020.
    const auto month = (date >> 5) & 15, day = date & 31, year = 1980 + (date >> 9);
    const auto hours = time >> 11, minutes = (time >> 5) & 63, seconds = 2 * (time & 31);
    // Day 0 and month 0 fail, so an all-zero stamp is rejected. Years before 2020 fail too.
    return year >= 2020 && month >= 1 && month <= 12 && day >= 1 && hours < 24 && minutes < 60 && seconds < 60;
}

//==============================================================================
void checkDibImage (const Bytes& icon, std::uint32_t offset, std::uint32_t length, std::uint32_t size)
{
    const ArchiveData view { icon.data(), icon.size() };
    // Each mask row is padded to 4 bytes. For size 16 the stride is (16 + 31) / 32 * 4 = 4 and the
    // length is 40 + 1024 + 64 = 1128. For size 48 the stride is 8 and the length is 40 + 9216 +
    // 384 = 9640.
    const auto maskStride = (size + 31) / 32 * 4;
    CHECK (length == 40 + size * size * 4 + maskStride * size);
    CHECK (u32At (view, offset) == 40);
    CHECK (u32At (view, offset + 4) == size);
    // In an icon, the bitmap header's height is twice the width, since the pixel data and the mask
    // are counted together.
    CHECK (u32At (view, offset + 8) == size * 2);
    CHECK (u16At (view, offset + 12) == 1);
    CHECK (u16At (view, offset + 14) == 32);
    // Compression field 0: plain, uncompressed pixels.
    CHECK (u32At (view, offset + 16) == 0);
}

std::uint32_t bigEndian32 (const Bytes& b, size_t offset)
{
    // PNG stores its integers most significant byte first, unlike ZIP and the icon directory.
    REQUIRE (offset + 4 <= b.size());
    return (static_cast<std::uint32_t> (b[offset]) << 24) | (static_cast<std::uint32_t> (b[offset + 1]) << 16)
         | (static_cast<std::uint32_t> (b[offset + 2]) << 8) | b[offset + 3];
}

void checkPngImage (const Bytes& icon, std::uint32_t offset, std::uint32_t length)
{
    static const Bytes signature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    // 33 bytes reach the end of the first chunk: the 8-byte signature, 4 bytes of length, 4 of
    // type, 13 bytes of header data and 4 of CRC.
    REQUIRE (length > 33);
    CHECK (Bytes (icon.begin() + offset, icon.begin() + offset + 8) == signature);
    // The header chunk's type follows the signature and its length. Width and height come next, at
    // offsets 16 and 20.
    CHECK (juce::String (reinterpret_cast<const char*> (icon.data() + offset + 12), 4) == "IHDR");
    CHECK (bigEndian32 (icon, offset + 16) == 256);
    CHECK (bigEndian32 (icon, offset + 20) == 256);
    CHECK (icon[offset + 24] == 8);  // bit depth
    CHECK (icon[offset + 25] == 6);  // RGBA
    // The last chunk's type sits 8 bytes before the image's end, followed only by its 4-byte CRC.
    CHECK (juce::String (reinterpret_cast<const char*> (icon.data() + offset + length - 8), 4) == "IEND");
}

void checkIcon (const Bytes& icon)
{
    const ArchiveData view { icon.data(), icon.size() };
    // The icon directory header: reserved 0, type 1, and exactly 4 images.
    CHECK (u16At (view, 0) == 0);
    CHECK (u16At (view, 2) == 1);
    REQUIRE (u16At (view, 4) == 4);

    const std::uint32_t sizes[] = { 16, 32, 48, 256 };

    for (std::uint32_t i = 0; i < 4; ++i)
    {
        // Each image has a 16-byte directory record after the 6-byte header. Width and height
        // bytes hold the size modulo 256, so 256 is stored as 0.
        const auto entry = 6 + 16 * i;
        INFO ("image " << i);
        CHECK (icon[entry] == (sizes[i] & 0xff));
        CHECK (icon[entry + 1] == (sizes[i] & 0xff));
        CHECK (u16At (view, entry + 4) == 1);
        CHECK (u16At (view, entry + 6) == 32);

        const auto length = u32At (view, entry + 8);
        const auto offset = u32At (view, entry + 12);
        // Each image's byte range must lie inside the file before its header is read.
        REQUIRE (static_cast<size_t> (offset) + length <= icon.size());

        if (sizes[i] == 256)
        {
            checkPngImage (icon, offset, length);
        }
        else
        {
            checkDibImage (icon, offset, length, sizes[i]);
        }
    }
}

juce::String jsonString (const juce::var& object, const char* key)
{
    // A missing key yields an empty var, which turns into an empty string, so the comparisons fail
    // instead of throwing.
    return object.getProperty (juce::Identifier (key), {}).toString();
}

bool isCid (const juce::String& s)
{
    // Exactly 32 hex digits, in either case.
    return s.length() == 32 && s.containsOnly ("0123456789abcdefABCDEF");
}

void checkModuleInfo (const Bytes& json)
{
    // Every byte below 0x80, so the JSON is plain ASCII before it is parsed.
    for (auto c : json)
        REQUIRE (c < 0x80);

    juce::var info;
    const auto parsed =
        juce::JSON::parse (juce::String (reinterpret_cast<const char*> (json.data()), json.size()), info);
    REQUIRE (parsed.wasOk());

    CHECK (jsonString (info, "Name") == "Glass Tundra Lights");
    CHECK (jsonString (info, "Version") == "1.0.12");

    const auto factory = info["Factory Info"];
    CHECK (jsonString (factory, "Vendor") == "Tovin Drift");
    CHECK (jsonString (factory, "URL") == "https://tovindrift.com");
    CHECK (jsonString (factory, "E-Mail") == "support@tovindrift.com");
    CHECK (factory["Flags"].isObject());
    CHECK (info["Compatibility"].isArray());

    const auto* classes = info["Classes"].getArray();
    REQUIRE (classes != nullptr);
    // Exactly two classes, processor first and controller second, as the category checks below
    // expect.
    REQUIRE (classes->size() == 2);

    const auto& processor = classes->getReference (0);
    const auto& controller = classes->getReference (1);
    CHECK (jsonString (processor, "Category") == "Audio Module Class");
    CHECK (processor["Sub Categories"].getArray() != nullptr);
    CHECK (processor["Sub Categories"][0].toString() == "Fx");
    CHECK (jsonString (controller, "Category") == "Component Controller Class");

    for (const auto& c : *classes)
    {
        CHECK (isCid (jsonString (c, "CID")));
        CHECK (jsonString (c, "Vendor") == "Tovin Drift");
        CHECK (jsonString (c, "Version") == "1.0.12");
        CHECK (jsonString (c, "Name").isNotEmpty());
        CHECK (jsonString (c, "SDKVersion").isNotEmpty());
        CHECK (c.hasProperty ("Class Flags"));
        CHECK (c.hasProperty ("Cardinality"));
        CHECK (c["Snapshots"].isArray());
    }

    // The two classes must have different IDs.
    CHECK (jsonString (processor, "CID") != jsonString (controller, "CID"));
}
}  // namespace

//==============================================================================
TEST_CASE ("Product archives are plain ZIP files with the expected entries", "[archives]")
{
    SECTION ("vst3.zip")
    {
        checkArchiveLayout (vst3Archive(), vst3Entries);
    }

    SECTION ("clap.zip")
    {
        checkArchiveLayout (clapArchive(), clapEntries);
    }

    SECTION ("aax.zip")
    {
        checkArchiveLayout (aaxArchive(), aaxEntries);
    }

    SECTION ("all archives share one valid time stamp")
    {
        // Only the first entry of each archive is compared. checkHeaderFields already ties every
        // other entry's stamp to its archive's first.
        const auto first = parseArchive (vst3Archive()).entries.at (0);
        CHECK (validDosStamp (first.date, first.time));

        for (const auto& archive : { clapArchive(), aaxArchive() })
        {
            const auto entry = parseArchive (archive).entries.at (0);
            CHECK (entry.date == first.date);
            CHECK (entry.time == first.time);
        }
    }
}

TEST_CASE ("Every archive entry inflates to its recorded size and CRC", "[archives]")
{
    SECTION ("vst3.zip")
    {
        checkEntriesInflate (vst3Archive());
    }
    SECTION ("clap.zip")
    {
        checkEntriesInflate (clapArchive());
    }
    SECTION ("aax.zip")
    {
        checkEntriesInflate (aaxArchive());
    }
}

TEST_CASE ("Bundle payload files have the expected content", "[archives]")
{
    SECTION ("desktop.ini points the folder at its icon")
    {
        const std::string expected = "[.ShellClassInfo]\r\n"
                                     "IconResource=Plugin.ico,0\r\n"
                                     "IconFile=Plugin.ico\r\n"
                                     "IconIndex=0\r\n";
        // 80 bytes, matching the recorded size of desktop.ini in the VST3 and AAX tables.
        REQUIRE (expected.size() == 80);

        // Only the VST3 and AAX bundles hold a desktop.ini. The CLAP archive is a single file.
        for (const auto& [archive, bundle] : { std::pair { vst3Archive(), "Glass Tundra Lights.vst3" },
                                               std::pair { aaxArchive(), "Glass Tundra Lights.aaxplugin" } })
        {
            const auto content = inflateNamed (archive, juce::String (bundle) + "\\desktop.ini");
            CHECK (std::string (content.begin(), content.end()) == expected);
        }
    }

    SECTION ("Plugin.ico holds 16, 32 and 48 pixel bitmaps and a 256 pixel PNG")
    {
        const auto vst3Icon = inflateNamed (vst3Archive(), "Glass Tundra Lights.vst3\\Plugin.ico");
        const auto aaxIcon = inflateNamed (aaxArchive(), "Glass Tundra Lights.aaxplugin\\Plugin.ico");
        checkIcon (vst3Icon);
        // The AAX bundle must hold the very same icon bytes, so checking one checks both.
        CHECK (aaxIcon == vst3Icon);
    }

    SECTION ("moduleinfo.json describes the product and its two classes")
    {
        checkModuleInfo (
            inflateNamed (vst3Archive(), "Glass Tundra Lights.vst3\\Contents\\Resources\\moduleinfo.json"));
    }
}
