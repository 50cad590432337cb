// What the portable PE reader says about each module, for the Windows checks to compare
// with Windows' own version functions.
//
// portable_versions OUT_FOLDER LIST_FILE (ARCHIVE.zip | FOLDER)...
// Unpacks each archive into OUT_FOLDER, writes damaged copies of every module that carries
// a version into OUT_FOLDER/hostile, and lists "path<TAB>version" for every file.
#include "install/archive/PeVersionReader.h"

#include <juce_core/juce_core.h>

namespace
{
// Writes truncated and byte-flipped copies of one module into folder, named after the module with
// spaces removed, as damaged input for both version readers.
void writeDamagedCopies (const juce::File& module, const juce::File& folder)
{
    juce::MemoryBlock bytes;
    module.loadFileAsData (bytes);
    const auto size = bytes.getSize();
    const auto name = module.getFileNameWithoutExtension().removeCharacters (" ");

    // Cuts at fixed offsets, at half the file and one byte short of the end; a cut at or past the
    // end is skipped, so a 0x300-byte module gets six copies.
    for (size_t cut : { size_t (0x3c), size_t (0x40), size_t (0x100), size_t (0x200), size_t (0x400), size_t (0x1000),
                        size / 2, size - 1 })
        if (cut < size)
            folder.getChildFile (name + "-cut-" + juce::String (cut)).replaceWithData (bytes.getData(), cut);

    // The headers, and the resource tree around the version block.
    const juce::String key ("VS_VERSION_INFO");
    juce::MemoryBlock utf16;
    // Builds the key in little-endian UTF-16: two zero bytes per character, with the first then
    // set to its ASCII code.
    for (auto c : key)
        utf16.append ("\0\0", 2), utf16[utf16.getSize() - 2] = static_cast<char> (c);

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto found = std::search (data, data + size, static_cast<const char*> (utf16.getData()),
                                    static_cast<const char*> (utf16.getData()) + utf16.getSize());
    // When the key is absent, search returns the end, so versionBlock equals size and odd trials
    // hit the last bytes after clamping.
    const auto versionBlock = static_cast<int> (found - data);
    // A fixed seed makes the same damaged copies on every run.
    juce::Random random (1234);

    for (int trial = 0; trial < 96; ++trial)
    {
        auto copy = bytes;
        // Even trials hit the first 0x400 bytes; odd ones land from 0xa0 before the key to 0x3f
        // after it, clamped to the file.
        const auto position =
            trial % 2 == 0 ? random.nextInt (0x400)
                           : juce::jlimit (0, static_cast<int> (size) - 1, versionBlock - 0xa0 + random.nextInt (0xe0));
        // XOR with a value from 1 to 255 always changes the byte.
        copy[static_cast<size_t> (position)] ^= static_cast<char> (1 + random.nextInt (255));
        folder.getChildFile (name + "-flip-" + juce::String (trial)).replaceWithData (copy.getData(), size);
    }
}
}  // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fputs ("usage: portable_versions OUT_FOLDER LIST_FILE (ARCHIVE.zip | FOLDER)...\n", stderr);
        return 2;
    }

    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto hostile = out.getChildFile ("hostile");
    // The output folder is emptied first, so copies from an earlier run are not listed again.
    out.deleteRecursively();
    hostile.createDirectory();
    juce::Array<juce::File> files;

    for (int i = 3; i < argc; ++i)
    {
        const juce::File input (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        auto folder = input;

        // A file argument is unpacked as a zip archive into a folder named after it, and a failed
        // unpack ends with status 1; a folder is scanned in place.
        if (input.existsAsFile())
        {
            folder = out.getChildFile (input.getFileNameWithoutExtension());

            if (juce::ZipFile (input).uncompressTo (folder).failed())
                return 1;
        }

        files.addArray (folder.findChildFiles (juce::File::findFiles, true));
    }

    // Only modules with a version get damaged copies; these are listed too, and PlatformChecks
    // treats paths under hostile as damaged.
    for (const auto& file : files)
        if (PeVersionReader::readFileVersion (file).isNotEmpty())
            writeDamagedCopies (file, hostile);

    files.addArray (hostile.findChildFiles (juce::File::findFiles, false));
    juce::String list;

    for (const auto& file : files)
        list << file.getFullPathName() << "\t" << PeVersionReader::readFileVersion (file) << "\n";

    // The list goes to a path relative to the working directory; status 1 if it cannot be written.
    return juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])).replaceWithText (list) ? 0 : 1;
}
