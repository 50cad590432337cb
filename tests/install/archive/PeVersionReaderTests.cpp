/*
 * Tests PeVersionReader::readFileVersion against real plugin modules unpacked from embedded ZIP
 * archives, and against a small PE image built byte by byte. Little-endian get and put helpers
 * read and patch images, and inflateFromArchive walks a ZIP central directory and inflates one
 * entry with zlib. makeImage writes headers and a resource tree whose offsets are kept in
 * TestImage, so the set16 and set32 damage builders can corrupt one field at a time.
 * checkDamageGivesEmpty applies each damage to a fresh PE32 image and a fresh PE32+ image and
 * expects an empty version, while CountingStream bounds how many bytes the reader pulls from a
 * large module.
 */
#include <catch2/catch_test_macros.hpp>
#include <juce_core/juce_core.h>
#include <zlib.h>

#include "BinaryData.h"
#include "install/archive/PeVersionReader.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

std::uint32_t get16 (const Bytes& b, size_t offset)
{
    // REQUIRE fails the test case instead of reading past the end, so a malformed archive or image
    // stops here rather than indexing out of range.
    REQUIRE (offset + 2 <= b.size());
    return static_cast<std::uint32_t> (b[offset]) | (static_cast<std::uint32_t> (b[offset + 1]) << 8);
}

std::uint32_t get32 (const Bytes& b, size_t offset)
{
    // Both halves are bounds-checked by get16; for example, bytes 50 4b 05 06 give 0x06054b50.
    return get16 (b, offset) | (get16 (b, offset + 2) << 16);
}

void put16 (Bytes& b, size_t offset, std::uint32_t value)
{
    // The low byte is stored first; bits above 16 are masked away, so put16 with 0x12345 stores
    // 0x2345.
    REQUIRE (offset + 2 <= b.size());
    b[offset] = static_cast<std::uint8_t> (value & 0xffu);
    b[offset + 1] = static_cast<std::uint8_t> ((value >> 8) & 0xffu);
}

void put32 (Bytes& b, size_t offset, std::uint32_t value)
{
    put16 (b, offset, value & 0xffffu);
    put16 (b, offset + 2, value >> 16);
}

juce::String versionOf (const Bytes& image, size_t length)
{
    // The length is clamped to the buffer, so truncation tests can pass any cut up to and
    // including the full size; the false flag makes the stream refer to the vector's bytes without
    // copying them.
    juce::MemoryInputStream stream (image.data(), std::min (length, image.size()), false);
    return PeVersionReader::readFileVersion (stream);
}

juce::String versionOf (const Bytes& image)
{
    return versionOf (image, image.size());
}

//==============================================================================
// Just enough ZIP reading to get one module out of an embedded archive; the
// archive format tests check the layout this relies on.
Bytes inflateFromArchive (const char* zipData, int zipSize, const juce::String& name)
{
    const Bytes zip (zipData, zipData + zipSize);
    // The end-of-central-directory record is taken to be the last 22 bytes, which holds only when
    // the archive has no trailing comment; the signature check below catches any other layout.
    const auto endRecord = zip.size() - 22;
    REQUIRE (get32 (zip, endRecord) == 0x06054b50);

    // Offset 16 of the end record holds the file offset of the central directory, and offset 10
    // holds its total entry count.
    auto p = static_cast<size_t> (get32 (zip, endRecord + 16));

    for (std::uint32_t i = 0, n = get16 (zip, endRecord + 10); i < n; ++i)
    {
        // A central directory header is 46 fixed bytes followed by the name, extra field and
        // comment, whose lengths sit at 28, 30 and 32.
        const auto nameLength = get16 (zip, p + 28);
        const auto next = p + 46 + nameLength + get16 (zip, p + 30) + get16 (zip, p + 32);
        REQUIRE (p + 46 + nameLength <= zip.size());

        if (juce::String (reinterpret_cast<const char*> (zip.data() + p + 46), nameLength) == name)
        {
            const auto local = static_cast<size_t> (get32 (zip, p + 42));
            // The local header is 30 bytes plus its own name and extra lengths at 26 and 28, which
            // need not match the central header's, so they are read here.
            const auto dataStart = local + 30 + get16 (zip, local + 26) + get16 (zip, local + 28);
            // The uncompressed size is at offset 24 of the central header, and the compressed size
            // at 20.
            Bytes out (get32 (zip, p + 24));

            z_stream zs {};
            // Negative window bits select raw deflate data without a zlib header, which is how ZIP
            // stores deflated entries.
            REQUIRE (inflateInit2 (&zs, -15) == Z_OK);
            zs.next_in = const_cast<Bytef*> (zip.data() + dataStart);
            zs.avail_in = static_cast<uInt> (get32 (zip, p + 20));
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt> (out.size());
            // A single call with Z_FINISH must reach Z_STREAM_END; if the output buffer were too
            // small, inflate would return a different code and the REQUIRE would fail.
            const auto result = inflate (&zs, Z_FINISH);
            inflateEnd (&zs);
            REQUIRE (result == Z_STREAM_END);
            return out;
        }

        p = next;
    }

    // FAIL aborts the test case; the return only satisfies the return type.
    FAIL ("no entry named " << name);
    return {};
}

const Bytes& aaxModule()
{
    // The module is inflated once and cached in a function-local static that every test case
    // shares, so callers that modify it work on a copy.
    static const auto module =
        inflateFromArchive (BinaryData::aax_zip, BinaryData::aax_zipSize,
                            "Glass Tundra Lights.aaxplugin\\Contents\\x64\\Glass Tundra Lights.aaxplugin");
    return module;
}

/** File offset just past the raw data of the module's last section. */
size_t endOfSections (const Bytes& module)
{
    // e_lfanew at 0x3c gives the PE signature offset. The section table starts after the 4-byte
    // signature, the 20-byte COFF header and SizeOfOptionalHeader (at pe + 20), and each entry is
    // 40 bytes long.
    const auto pe = static_cast<size_t> (get32 (module, 0x3c));
    const auto numSections = get16 (module, pe + 6);
    const auto table = pe + 24 + get16 (module, pe + 20);
    size_t end = 0;

    // PointerToRawData is at entry offset 20 and SizeOfRawData at 16; the largest sum is the
    // smallest file length that holds every section's raw data.
    for (size_t i = 0; i < numSections; ++i)
        end = std::max (end, static_cast<size_t> (get32 (module, table + 40 * i + 20))
                                 + get32 (module, table + 40 * i + 16));

    return end;
}

size_t versionInfoOffset (const Bytes& module)
{
    static const juce::String key ("VS_VERSION_INFO");
    Bytes utf16;

    // The key is ASCII, so UTF-16LE is each character followed by a zero byte.
    for (auto c : key)
        utf16.insert (utf16.end(), { static_cast<std::uint8_t> (c), 0 });

    const auto found = std::search (module.begin(), module.end(), utf16.begin(), utf16.end());
    REQUIRE (found != module.end());
    // The 6 bytes subtracted are wLength, wValueLength and wType, which precede szKey, so the
    // result is the start of the VS_VERSIONINFO block.
    return static_cast<size_t> (found - module.begin()) - 6;
}

//==============================================================================
// A small hand-made image with one .rsrc section, laid out as a linker would:
// root (one named type, RT_ICON, RT_VERSION) -> ID 1 -> language 0x0409 ->
// data entry -> VS_VERSIONINFO. Offsets are kept so tests can damage it.
struct TestImage
{
    // The PE signature sits at 0x80, the COFF header follows the 4-byte signature (0x84), and the
    // optional header follows the 20-byte COFF header (0x98).
    static constexpr size_t peHeader = 0x80;
    static constexpr size_t coffHeader = peHeader + 4;
    static constexpr size_t optionalHeader = coffHeader + 20;
    // Resource raw data sits at file offset 0x200 and is mapped at RVA 0x1000, so an RVA maps to a
    // file offset by subtracting 0x1000 and adding 0x200.
    static constexpr size_t resources = 0x200;
    static constexpr std::uint32_t sectionRva = 0x1000;

    // Offsets inside the resource section.
    static constexpr std::uint32_t rootEntries = 0x10, nameDirectory = 0x28, languageDirectory = 0x40;
    // 92 bytes is the 6-byte block header, 32 bytes of key (15 UTF-16 characters plus a
    // terminator) and 2 bytes of padding up to offset 40, followed by the 52-byte fixed file info.
    static constexpr std::uint32_t dataEntry = 0x58, typeName = 0x68, versionInfo = 0x78, versionInfoSize = 92;

    // Every field not written stays zero; the 0x400 bytes hold 0x200 bytes of headers and the
    // section's 0x200 bytes of raw data.
    Bytes bytes = Bytes (0x400, 0);
    // These offsets depend on PE32 versus PE32+ and are filled in by writeHeaders.
    size_t optionalHeaderSize = 0, directories = 0, sectionTable = 0;
};

// Selects which tree makeImage writes: the full tree, one with an all-zero resource data
// directory, or one whose version type ID is changed so that no type matches.
enum class Content
{
    version,
    noResources,
    noVersionType
};

void writeHeaders (TestImage& image, bool pe32Plus, Content content)
{
    auto& b = image.bytes;
    b[0] = 'M';
    b[1] = 'Z';
    put32 (b, 0x3c, TestImage::peHeader);
    b[TestImage::peHeader] = 'P';
    b[TestImage::peHeader + 1] = 'E';

    // The data directory array starts at 96 (PE32) or 112 (PE32+), and 16 entries of 8 bytes bring
    // the optional header to 224 or 240 bytes.
    image.optionalHeaderSize = pe32Plus ? 240 : 224;
    image.directories = TestImage::optionalHeader + (pe32Plus ? 112 : 96);
    image.sectionTable = TestImage::optionalHeader + image.optionalHeaderSize;

    const auto c = TestImage::coffHeader;
    // Machine is 0x14c for PE32 and 0x8664 for PE32+, NumberOfSections is 1, and
    // SizeOfOptionalHeader matches the size chosen above.
    put16 (b, c, pe32Plus ? 0x8664 : 0x14c);
    put16 (b, c + 2, 1);
    put16 (b, c + 16, static_cast<std::uint32_t> (image.optionalHeaderSize));
    put16 (b, c + 18, pe32Plus ? 0x2022 : 0x2102);

    const auto o = TestImage::optionalHeader;
    // Magic 0x10b marks PE32 and 0x20b marks PE32+. The following fields are SectionAlignment,
    // FileAlignment, SizeOfImage and SizeOfHeaders, at offsets common to both forms.
    put16 (b, o, pe32Plus ? 0x20b : 0x10b);
    put32 (b, o + 32, 0x1000);
    put32 (b, o + 36, 0x200);
    put32 (b, o + 56, 0x2000);
    put32 (b, o + 60, 0x200);
    // NumberOfRvaAndSizes is the 4 bytes just before the directory array.
    put32 (b, image.directories - 4, 16);

    if (content != Content::noResources)
    {
        // The resource table is data directory index 2, so its RVA is at +16 and its size at +20;
        // 0x78 + 92 covers up to the end of the version block.
        put32 (b, image.directories + 16, TestImage::sectionRva);
        put32 (b, image.directories + 20, TestImage::versionInfo + TestImage::versionInfoSize);
    }

    const auto s = image.sectionTable;
    // Section header fields: Name (8 bytes), VirtualSize at 8, VirtualAddress at 12, SizeOfRawData
    // at 16, PointerToRawData at 20, Characteristics at 36.
    std::copy_n (".rsrc", 5, b.begin() + static_cast<std::ptrdiff_t> (s));
    put32 (b, s + 8, TestImage::versionInfo + TestImage::versionInfoSize);
    put32 (b, s + 12, TestImage::sectionRva);
    put32 (b, s + 16, 0x200);
    put32 (b, s + 20, TestImage::resources);
    put32 (b, s + 36, 0x40000040);
}

void writeDirectory (Bytes& b, size_t at, std::uint32_t numNamed, std::uint32_t numIds)
{
    // A resource directory is 16 bytes with the named-entry and ID-entry counts at 12 and 14, and
    // its 8-byte entries follow at +16, named entries first.
    put16 (b, at + 12, numNamed);
    put16 (b, at + 14, numIds);
}

void writeResources (TestImage& image, Content content, std::uint32_t versionMS, std::uint32_t versionLS)
{
    // The high bit of an entry's offset marks a subdirectory; without it, the offset points at a
    // data entry. On a named entry's name field it marks a string offset.
    constexpr std::uint32_t subdirectory = 0x80000000u;
    auto& b = image.bytes;
    const auto r = TestImage::resources;

    // The root holds three entries at 0x10 to 0x27: a named type, ID 3 (RT_ICON) and ID 16
    // (RT_VERSION). All three point at the same name directory, so the reader has to pick by type
    // ID.
    writeDirectory (b, r, 1, 2);
    put32 (b, r + 0x10, subdirectory | TestImage::typeName);
    put32 (b, r + 0x14, subdirectory | TestImage::nameDirectory);
    put32 (b, r + 0x18, 3);
    put32 (b, r + 0x1c, subdirectory | TestImage::nameDirectory);
    // Using 14 for noVersionType leaves no type 16 in the tree.
    put32 (b, r + 0x20, content == Content::noVersionType ? 14 : 16);
    put32 (b, r + 0x24, subdirectory | TestImage::nameDirectory);

    writeDirectory (b, r + TestImage::nameDirectory, 0, 1);
    put32 (b, r + TestImage::nameDirectory + 16, 1);
    put32 (b, r + TestImage::nameDirectory + 20, subdirectory | TestImage::languageDirectory);

    writeDirectory (b, r + TestImage::languageDirectory, 0, 1);
    // The language entry has no high bit, so it is a leaf pointing at the data entry.
    put32 (b, r + TestImage::languageDirectory + 16, 0x0409);
    put32 (b, r + TestImage::languageDirectory + 20, TestImage::dataEntry);

    // OffsetToData is an RVA rather than a section offset: 0x1000 + 0x78 = 0x1078, which maps to
    // file offset 0x278.
    put32 (b, r + TestImage::dataEntry, TestImage::sectionRva + TestImage::versionInfo);
    put32 (b, r + TestImage::dataEntry + 4, TestImage::versionInfoSize);

    // A resource name string is a 16-bit character count followed by UTF-16 characters without a
    // terminator.
    put16 (b, r + TestImage::typeName, 4);
    for (size_t i = 0; i < 4; ++i)
        put16 (b, r + TestImage::typeName + 2 + 2 * i, static_cast<std::uint32_t> ("ICON"[i]));

    const auto v = r + TestImage::versionInfo;
    put16 (b, v, TestImage::versionInfoSize);
    // wValueLength 52 is the size of VS_FIXEDFILEINFO; wType is left zero.
    put16 (b, v + 2, 52);
    const char key[] = "VS_VERSION_INFO";
    // sizeof includes the '\0', so the terminator is written as well.
    for (size_t i = 0; i < sizeof (key); ++i)
        put16 (b, v + 6 + 2 * i, static_cast<std::uint32_t> (key[i]));

    // 0xfeef04bd is the VS_FIXEDFILEINFO signature. The file version is at 48 and 52, the product
    // version repeats it at 56 and 60, and each part is the high word then the low word.
    put32 (b, v + 40, 0xfeef04bd);
    put32 (b, v + 44, 0x00010000);
    put32 (b, v + 48, versionMS);
    put32 (b, v + 52, versionLS);
    put32 (b, v + 56, versionMS);
    put32 (b, v + 60, versionLS);
}

TestImage makeImage (bool pe32Plus, Content content = Content::version, std::uint32_t versionMS = 0x00020003,
                     std::uint32_t versionLS = 0x00040005)
{
    TestImage image;
    writeHeaders (image, pe32Plus, content);
    writeResources (image, content, versionMS, versionLS);
    return image;
}

/** Checks that the intact image reads fine and that each damaged copy reads as empty. */
void checkDamageGivesEmpty (const std::vector<std::function<void (TestImage&)>>& damages)
{
    for (const auto pe32Plus : { false, true })
    {
        // The intact image must read first, so an empty result below can only come from the
        // damage.
        REQUIRE (versionOf (makeImage (pe32Plus).bytes) == "2.3.4.5");

        for (size_t i = 0; i < damages.size(); ++i)
        {
            INFO ("damage " << i << (pe32Plus ? " (PE32+)" : " (PE32)"));
            auto image = makeImage (pe32Plus);
            damages[i](image);
            CHECK (versionOf (image.bytes) == "");
        }
    }
}

// Offsets come from a function of the image because directories and sectionTable differ between
// PE32 and PE32+.
std::function<void (TestImage&)> set16 (std::function<size_t (const TestImage&)> where, std::uint32_t value)
{
    return [where, value] (TestImage& image) { put16 (image.bytes, where (image), value); };
}

std::function<void (TestImage&)> set32 (std::function<size_t (const TestImage&)> where, std::uint32_t value)
{
    return [where, value] (TestImage& image) { put32 (image.bytes, where (image), value); };
}

std::function<size_t (const TestImage&)> fixed (size_t offset)
{
    return [offset] (const TestImage&) { return offset; };
}

// The offset is relative to the start of the resource section.
std::function<size_t (const TestImage&)> inResources (size_t offset)
{
    return fixed (TestImage::resources + offset);
}

//==============================================================================
class CountingStream final : public juce::InputStream
{
public:
    // The wrapped stream does not copy, so the bytes must outlive the CountingStream.
    explicit CountingStream (const Bytes& data) : inner (data.data(), data.size(), false) {}

    // Laid out as a table: one line per forwarded call.
    // clang-format off
    juce::int64 getTotalLength() override        { return inner.getTotalLength(); }
    bool isExhausted() override                  { return inner.isExhausted(); }
    juce::int64 getPosition() override           { return inner.getPosition(); }
    bool setPosition (juce::int64 pos) override  { return inner.setPosition (pos); }
    // clang-format on

    int read (void* dest, int numBytes) override
    {
        const auto got = inner.read (dest, numBytes);
        // Only bytes actually transferred are counted, so negative results add nothing and
        // setPosition seeks are free; the count measures data read, not the span covered.
        bytesRead += static_cast<size_t> (std::max (got, 0));
        return got;
    }

    size_t bytesRead = 0;

private:
    juce::MemoryInputStream inner;
};
}  // namespace

//==============================================================================
TEST_CASE ("The file version of the shipped modules", "[pe]")
{
    SECTION ("the AAX module carries version 1.0.12.0")
    {
        CHECK (versionOf (aaxModule()) == "1.0.12.0");
    }

    SECTION ("the AAX module is read from disk")
    {
        juce::TemporaryFile temporary (".aaxplugin");
        REQUIRE (temporary.getFile().replaceWithData (aaxModule().data(), aaxModule().size()));
        CHECK (PeVersionReader::readFileVersion (temporary.getFile()) == "1.0.12.0");
    }

    SECTION ("the CLAP and VST3 modules carry no version resource")
    {
        const auto clap =
            inflateFromArchive (BinaryData::clap_zip, BinaryData::clap_zipSize, "Glass Tundra Lights.clap");
        CHECK (clap.size() == 16556512);
        CHECK (versionOf (clap) == "");

        const auto vst3 =
            inflateFromArchive (BinaryData::vst3_zip, BinaryData::vst3_zipSize,
                                "Glass Tundra Lights.vst3\\Contents\\x86_64-win\\Glass Tundra Lights.vst3");
        CHECK (vst3.size() == 16909792);
        CHECK (versionOf (vst3) == "");
    }

    SECTION ("only a few kilobytes of a 16 MB module are read")
    {
        CountingStream stream (aaxModule());
        CHECK (PeVersionReader::readFileVersion (stream) == "1.0.12.0");
        CHECK (stream.bytesRead > 0);
        // An upper bound of 8192 bytes on a module of about 16 MB means the reader has to seek to
        // the headers and resources rather than scan the file.
        CHECK (stream.bytesRead <= 8192);
    }
}

TEST_CASE ("PE32 and PE32+ version resources", "[pe]")
{
    SECTION ("PE32")
    {
        CHECK (versionOf (makeImage (false).bytes) == "2.3.4.5");
    }

    SECTION ("PE32+ with the full 16-bit range of each part")
    {
        // 0xffff0000 gives 65535.0 and 0x0001fffe gives 1.65534.
        CHECK (versionOf (makeImage (true, Content::version, 0xffff0000, 0x0001fffe).bytes) == "65535.0.1.65534");
    }

    SECTION ("no resources at all")
    {
        CHECK (versionOf (makeImage (false, Content::noResources).bytes) == "");
        CHECK (versionOf (makeImage (true, Content::noResources).bytes) == "");
    }

    SECTION ("resources but no version resource")
    {
        CHECK (versionOf (makeImage (false, Content::noVersionType).bytes) == "");
        CHECK (versionOf (makeImage (true, Content::noVersionType).bytes) == "");
    }
}

TEST_CASE ("Damaged or hostile images give an empty version", "[pe]")
{
    SECTION ("truncated copies of the AAX module")
    {
        const auto& module = aaxModule();
        const auto complete = endOfSections (module);
        // The version block lies before the end of the last section's raw data, yet any shorter
        // cut is expected to read empty, so a module whose sections extend past the stream is
        // rejected.
        REQUIRE (versionInfoOffset (module) < complete);
        REQUIRE (complete <= module.size());

        std::vector<size_t> cuts;

        // The cuts are every length through the headers, every length from 0x400 before the end of
        // the sections up to the full size, and 255 evenly spaced lengths.
        for (size_t cut = 0; cut < 0x400; ++cut)
            cuts.push_back (cut);

        for (size_t cut = complete - 0x400; cut <= module.size(); ++cut)
            cuts.push_back (cut);

        for (size_t step = 1; step < 256; ++step)
            cuts.push_back (module.size() / 256 * step);

        for (const auto cut : cuts)
        {
            INFO ("cut at " << cut);
            CHECK (versionOf (module, cut) == (cut >= complete ? "1.0.12.0" : ""));
        }
    }

    SECTION ("random byte flips in the headers and the resource tree")
    {
        auto module = aaxModule();
        const auto versionInfo = versionInfoOffset (module);
        // The window covers the 0x58 bytes before the version block and its first 44 bytes, ending
        // after the signature at offset 40 and before the file version at 48.
        const auto resourceTree = versionInfo - 0x58;
        // A fixed seed keeps the flip positions the same on every run.
        juce::Random random (0x5eed);
        int empty = 0, intact = 0;

        for (int trial = 0; trial < 3000; ++trial)
        {
            // Headers, the tree, and the version block up to its signature; never the version numbers.
            const auto position = trial % 2 == 0 ? static_cast<size_t> (random.nextInt (0x200))
                                                 : resourceTree + static_cast<size_t> (random.nextInt (0x58 + 44));
            // The mask lies between 1 and 255, so every trial changes the byte.
            const auto mask = static_cast<std::uint8_t> (1 + random.nextInt (255));

            module[position] ^= mask;
            const auto version = versionOf (module);
            // Undoing the flip keeps the trials independent; the final check confirms the module
            // is intact again.
            module[position] ^= mask;

            INFO ("flip " << (int) mask << " at " << position);
            // Either outcome is accepted, but never a different version string.
            CHECK ((version == "" || version == "1.0.12.0"));
            (version == "" ? empty : intact)++;
        }

        CHECK (empty > 0);
        CHECK (intact > 0);
        CHECK (versionOf (module) == "1.0.12.0");
    }

    SECTION ("resource directories that loop or go too deep")
    {
        constexpr std::uint32_t sub = 0x80000000u;
        // Each entry points back to an ancestor directory or to itself, or swaps a leaf for a
        // directory; the reader must give up instead of looping or following the wrong kind of
        // entry.
        checkDamageGivesEmpty ({
            set32 (inResources (0x24), sub | 0),                                                  // type -> root
            set32 (inResources (TestImage::nameDirectory + 20), sub | TestImage::nameDirectory),  // name -> itself
            set32 (inResources (TestImage::nameDirectory + 20), sub | 0),                         // name -> root
            set32 (inResources (TestImage::languageDirectory + 20), sub | TestImage::languageDirectory),
            set32 (inResources (TestImage::languageDirectory + 20), sub | 0),
            set32 (inResources (TestImage::languageDirectory + 20),
                   TestImage::nameDirectory),                  // data entry on a directory
            set32 (inResources (0x24), TestImage::dataEntry),  // type entry is a leaf
        });
    }

    SECTION ("bogus e_lfanew")
    {
        // Values below 0x40, values leaving no room for the signature in the 0x400-byte image, and
        // values far past the end must all be rejected.
        checkDamageGivesEmpty ({
            set32 (fixed (0x3c), 0),
            set32 (fixed (0x3c), 0x3f),
            set32 (fixed (0x3c), 0x40),
            set32 (fixed (0x3c), 0x3fe),
            set32 (fixed (0x3c), 0x400),
            set32 (fixed (0x3c), 0x10004),
            set32 (fixed (0x3c), 0x7fffffff),
            set32 (fixed (0x3c), 0xffffffff),
        });

        auto module = aaxModule();
        // A value close to the 32-bit limit, on the real module, must not wrap around to an offset
        // inside the file.
        put32 (module, 0x3c, 0xfffffff0);
        CHECK (versionOf (module) == "");
    }

    SECTION ("header counts and sizes out of range")
    {
        const auto numSections = fixed (TestImage::coffHeader + 2);
        const auto optionalSize = fixed (TestImage::coffHeader + 16);
        const auto numDirectories = [] (const TestImage& i) { return i.directories - 4; };
        const auto resourceRva = [] (const TestImage& i) { return i.directories + 16; };
        const auto resourceSize = [] (const TestImage& i) { return i.directories + 20; };
        const auto rawPointer = [] (const TestImage& i) { return i.sectionTable + 20; };
        const auto sectionVa = [] (const TestImage& i) { return i.sectionTable + 12; };

        // put16 stores the low byte first, so 0x4d5a lands as 'Z' then 'M', a reversed signature.
        // The other values exceed the image, or fall short of the 96 bytes and the directory index
        // the resource lookup needs.
        checkDamageGivesEmpty ({
            set16 (fixed (0), 0x4d5a),
            set16 (fixed (TestImage::peHeader), 0x4551),
            set16 (numSections, 0),
            set16 (numSections, 97),
            set16 (numSections, 0xffff),
            set16 (optionalSize, 0),
            set16 (optionalSize, 95),
            set16 (optionalSize, 0xffff),
            set16 (fixed (TestImage::optionalHeader), 0x107),
            set32 (numDirectories, 0),
            set32 (numDirectories, 2),
            set32 (numDirectories, 17),
            set32 (numDirectories, 0xffffffff),
            set32 (resourceRva, 0),
            set32 (resourceRva, 0x5000),
            set32 (resourceRva, 0xffffffff),
            set32 (resourceSize, 0),
            set32 (resourceSize, 16),
            set32 (rawPointer, 0x300),
            set32 (rawPointer, 0xfffffe00),
            set32 (sectionVa, 0x2000),
        });
    }

    SECTION ("resource entry counts and version block fields out of range")
    {
        const auto v = TestImage::versionInfo;
        // Counts and sizes are pushed past the section or below the 92-byte block. 0x1000 + 0x1f0
        // leaves only 16 bytes before the section ends. v + 36 is the key's terminator, and the
        // signature is off by one.
        checkDamageGivesEmpty ({
            set32 (inResources (12), 0),
            set32 (inResources (14), 0xffff),
            set16 (inResources (12), 0xffff),
            set16 (inResources (TestImage::nameDirectory + 14), 0),
            set16 (inResources (TestImage::languageDirectory + 14), 0x1000),
            set32 (inResources (TestImage::dataEntry), 0),
            set32 (inResources (TestImage::dataEntry), 0x1000 + 0x1f0),
            set32 (inResources (TestImage::dataEntry + 4), 0),
            set32 (inResources (TestImage::dataEntry + 4), 91),
            set32 (inResources (TestImage::dataEntry + 4), 0x7fffffff),
            set16 (inResources (v), 91),
            set16 (inResources (v), 0xffff),
            set16 (inResources (v + 2), 0),
            set16 (inResources (v + 2), 60),
            set16 (inResources (v + 6), 'W'),
            set16 (inResources (v + 36), 'X'),
            set32 (inResources (v + 40), 0xfeef04bc),
        });
    }

    SECTION ("not a PE image at all")
    {
        // The inputs are empty, just "MZ", zeros without a signature, and text that has the length
        // but not the structure.
        CHECK (versionOf (Bytes()) == "");
        CHECK (versionOf (Bytes { 'M', 'Z' }) == "");
        CHECK (versionOf (Bytes (0x1000, 0)) == "");

        const juce::String text ("This is a plain text file that happens to be long enough to hold headers.");
        CHECK (versionOf (Bytes (text.toRawUTF8(), text.toRawUTF8() + text.getNumBytesAsUTF8())) == "");
    }

    SECTION ("missing file, empty file and folder")
    {
        const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
        CHECK (PeVersionReader::readFileVersion (temp.getNonexistentChildFile ("missing", ".vst3")) == "");
        // A default juce::File has an empty path.
        CHECK (PeVersionReader::readFileVersion (juce::File()) == "");

        juce::TemporaryFile empty (".aaxplugin");
        REQUIRE (empty.getFile().create().wasOk());
        CHECK (PeVersionReader::readFileVersion (empty.getFile()) == "");

        juce::TemporaryFile folder (".vst3");
        REQUIRE (folder.getFile().createDirectory().wasOk());
        CHECK (PeVersionReader::readFileVersion (folder.getFile()) == "");
    }
}

// Writes the version reader's fuzzing seeds from the hand-made images; run on purpose
// only: SEED_DIR=tests/fuzz/corpus/PeVersionReader build/tests/Tests "[.seeds]"
TEST_CASE ("Write the version reader's fuzzing seeds", "[.seeds]")
{
    // If SEED_DIR is unset, the folder is invalid and the REQUIRE stops the test case.
    const juce::File folder (juce::SystemStats::getEnvironmentVariable ("SEED_DIR", {}));
    REQUIRE (folder.createDirectory());

    const auto write = [&folder] (const juce::String& name, const Bytes& bytes)
    { REQUIRE (folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size())); };

    write ("pe32-version", makeImage (false).bytes);
    write ("pe32plus-version", makeImage (true).bytes);
    write ("pe32plus-no-resources", makeImage (true, Content::noResources).bytes);
    write ("pe32-no-version-type", makeImage (false, Content::noVersionType).bytes);
}
