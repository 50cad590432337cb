#include "SettingsFile.h"

#include "install/text/PlainXmlShape.h"
#include "install/text/TextDecoding.h"
#include "install/fs/FolderHandle.h"
#include "install/fs/RegularFileReader.h"

namespace
{
const juce::String importantNote {
    "These are the paths that all Tovin Drift installers will use for their respective formats. "
    "Edit them to personal taste, but keep in mind that some formats have specific homes. "
    "Use this feature at your own risk; follow the naming and separator conventions exactly as you see them, "
    "or you could end up with unintended consequences. If you delete this file, the next time you run the "
    "Plugin Manager for any TD product, a new one with the default locations will be written."
};

// The attribute that names each format's folder.
const PerFormat<const char*> pathAttributes { "VST3_Path", "CLAP_Path", "AAX_Path" };

// Runs of separators become one, but for the two that open a network path on Windows.
// The framework's own clean-up of doubled separators never ends on some paths with
// characters beyond ASCII, so the path reaches it without any.
juce::String collapseSeparators (const juce::String& path)
{
    const auto isSeparator = [] (char c) { return c == '/' || (c == '\\' && juce::File::getSeparatorChar() == '\\'); };

    // Built as bytes and made a string once: a string grown a character at a time is
    // copied whole at every step.
    const std::string bytes (path.toRawUTF8(), path.getNumBytesAsUTF8());
    std::string result;
    result.reserve (bytes.size());

    for (size_t index = 0; index < bytes.size(); ++index)
        if (! (isSeparator (bytes[index]) && index > 1 && isSeparator (bytes[index - 1])))
            result += bytes[index];

    return TextDecoding::text (result.data(), result.size()).value_or (juce::String());
}
// The folder a settings path names; "~" is the given home, whatever the environment says.
// A path that names no folder from the root leaves the format without one: it would
// otherwise follow whatever folder the program was started in.
juce::File folderNamed (const juce::String& path, const juce::File& home, juce::String& whyNone)
{
    if (path.isEmpty())
        return {};

    if (const auto length = path.length(); length > SettingsFile::longestPath)
    {
        whyNone = "the settings file's path is " + juce::String (length)
                + " characters long, longer than any folder's (" + juce::String (SettingsFile::longestPath)
                + " at most)";
        return {};
    }

    auto full = path;

    if (path.startsWithChar ('~'))
    {
        const auto rest = path.substring (1);

        if (home != juce::File() && (rest.isEmpty() || rest.startsWithChar ('/') || rest.startsWithChar ('\\')))
            full = home.getFullPathName() + "/" + rest.trimCharactersAtStart ("/\\");
    }

    if (full.startsWithChar ('~') || ! juce::File::isAbsolutePath (full))
    {
        whyNone = "not an absolute path: " + path;
        return {};
    }

    return juce::File (collapseSeparators (full));
}
}  // namespace

const juce::String SettingsFile::fileName { "PluginManagerSettings.txt" };

std::optional<FoldersInForce> SettingsFile::readFolders (const juce::MemoryBlock& content, const juce::File& home)
{
    const auto text = TextDecoding::decodeFile (content);

    if (! PlainXmlShape (text.toRawUTF8(), deepestNesting).isWellFormed())
        return std::nullopt;

    const auto root = juce::XmlDocument (text).getDocumentElement();

    if (root == nullptr)
        return std::nullopt;

    FoldersInForce folders;

    for (auto format : allFormats)
    {
        // A missing attribute leaves the format without a folder; it is never
        // resolved against the working directory or the file-system root.
        const auto path = root->getStringAttribute (pathAttributes[format]);
        folders[format] = folderNamed (path, home, folders.whyNone[format]);
    }

    return folders;
}

juce::XmlElement SettingsFile::makeDocument (const PerFormat<juce::File>& folders)
{
    juce::XmlElement settings ("Plugin_Manager_Settings");
    settings.setAttribute ("Important_Note:", importantNote);

    // The attributes in the order the file has always held them.
    for (auto format : { Format::CLAP, Format::VST3, Format::AAX })
        settings.setAttribute (pathAttributes[format], folders[format].getFullPathName());

    return settings;
}

juce::File SettingsFile::makerFolderIn (const juce::File& base)
{
    return base.getChildFile ("Tovin Drift");
}

namespace
{
// Larger than any settings file a person writes, and bounded all the same.
constexpr size_t largestFile = 256 * 1024 * 1024;

std::optional<FoldersInForce> readFile (const juce::File& settingsFolder, const juce::File& home)
{
    // Only a regular file is read, never through a link, and never a FIFO that would wait.
    const auto content = RegularFileReader::readAll (settingsFolder, SettingsFile::fileName, largestFile);
    return content.has_value() ? SettingsFile::readFolders (*content, home) : std::nullopt;
}

// A file that is there but is no settings file leaves the defaults in force, and says so.
FoldersInForce defaultsInstead (const juce::File& settingsFile, const PerFormat<juce::File>& defaults)
{
    FoldersInForce folders { defaults, {}, {} };
    folders.warnings.add ("the settings file " + settingsFile.getFullPathName()
                          + " cannot be read as settings; the default folders are in force");
    return folders;
}
}  // namespace

FoldersInForce SettingsFile::read (const juce::File& settingsFolder, const PerFormat<juce::File>& defaults,
                                   const juce::File& home)
{
    const auto settingsFile = settingsFolder.getChildFile (fileName);

    if (! RegularFileReader::anythingAt (settingsFile))
        return { defaults, {}, {} };

    if (auto folders = readFile (settingsFolder, home))
        return *folders;

    return defaultsInstead (settingsFile, defaults);
}

// Every installer of the maker shares one settings file naming the plug-in folders:
// read it when it is there, otherwise write it with the folders in force now.
FoldersInForce SettingsFile::loadOrCreate (const juce::File& settingsFolder, const PerFormat<juce::File>& defaults,
                                           const juce::File& home, bool machineWide)
{
    const auto settingsFile = settingsFolder.getChildFile (fileName);

    if (! prepareSettingsFolder (settingsFolder, machineWide))
        return { defaults, {}, {} };

    if (RegularFileReader::anythingAt (settingsFile))
    {
        const auto folders = readFile (settingsFolder, home);

        if (! folders.has_value())
            return defaultsInstead (settingsFile, defaults);

        // A plug-in folder may lie below folders a user owns: it is made without
        // following a link on the way, so a swapped-in link cannot aim root elsewhere.
        for (const auto& folder : *folders)
            if (folder != juce::File() && ! folder.exists())
                FolderHandle::open (folder, true);

        return *folders;
    }

    // On a fresh machine the settings folder does not exist yet. It lies in the machine-wide
    // application-data folder, which only root may write, or in the user's own
    // configuration folder, written as that user, so a path is safe here.
    settingsFolder.createDirectory();
    makeDocument (defaults).writeTo (settingsFile, juce::XmlElement::TextFormat());
    return { defaults, {}, {} };
}
