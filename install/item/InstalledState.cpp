#include "InstalledState.h"

#include "ArchiveInstaller.h"
#include "install/fs/FolderHandle.h"
#include "install/archive/PeVersionReader.h"
#include "install/model/FormatFacts.h"
#include "install/fs/RegularFileReader.h"

#include <cerrno>

std::atomic<int> InstalledState::queries { 0 };

InstalledState::InstalledState (const juce::String& name, const PerFormat<juce::File>& formatFolders)
    : productName (name), folders (formatFolders)
{
}

juce::String InstalledState::installedFileName (Format format) const
{
    return productName + FormatFacts::extensionOf (format);
}

juce::File InstalledState::installTarget (Format format) const
{
    const auto& folder = folders[format];

    // A format without a folder has no install target at all.
    if (folder == juce::File())
        return {};

    return folder.getChildFile (installedFileName (format));
}

FolderHandle InstalledState::folderOf (Format format, juce::String& whyNot) const
{
    const auto& folder = folders[format];

    if (folder == juce::File())
    {
        whyNot = ArchiveInstaller::noFolderReason;
        return {};
    }

    // The same walk as an install's, so that what reads as installed is what an install
    // or uninstall would work on; a folder that is simply missing holds nothing. The walk
    // and the look at the item make one existence test.
    ++queries;
    auto opened = FolderHandle::open (folder, false, &whyNot);

    if (! opened.isOpen() && errno == ENOENT)
        whyNot = {};

    return opened;
}

bool InstalledState::itemIn (const FolderHandle& folder, Format format) const
{
    const auto kind = folder.kindOf (installedFileName (format));
    return kind != FolderHandle::Kind::missing && kind != FolderHandle::Kind::unknown;
}

bool InstalledState::isFormatInstalled (Format format) const
{
    juce::String whyNot;
    const auto folder = folderOf (format, whyNot);
    return folder.isOpen() && itemIn (folder, format);
}

juce::String InstalledState::installedVersion (Format format) const
{
    juce::String whyNot;
    const auto folder = folderOf (format, whyNot);
    return folder.isOpen() ? versionIn (folder, format) : juce::String();
}

// Only a regular file inside the item is read: a folder, a link, a FIFO or a device
// in its place has no version, and reading it never waits.
juce::String InstalledState::versionIn (const FolderHandle& folder, Format format) const
{
    ++queries;

    // An AAX bundle carries its version in the module inside it.
    const auto item = installedFileName (format);
    const auto source = format == Format::AAX ? item + "/Contents/x64/" + productName + ".aaxplugin" : item;

    // On Windows too: the portable reader reads what the system's version functions read on
    // sound modules, and those trust the sizes and offsets a damaged module claims (under
    // Wine they crash).
    const auto stream = RegularFileReader::open (folder, source);
    return stream != nullptr ? PeVersionReader::readFileVersion (*stream) : juce::String();
}

juce::String InstalledState::statusFor (bool installed, const juce::String& version)
{
    if (! installed)
        return "NOT INSTALLED";

    if (version.isEmpty())
        return "INSTALLED";

    return "v" + version + " INSTALLED";
}

juce::String InstalledState::statusText (Format format) const
{
    return stateOf (format).status;
}

FormatState InstalledState::stateOf (Format format) const
{
    FormatState state;
    state.target = installTarget (format);
    const auto folder = folderOf (format, state.reason);
    state.installed = folder.isOpen() && itemIn (folder, format);

    if (state.installed)
        state.version = versionIn (folder, format);

    state.status = statusFor (state.installed, state.version);
    return state;
}
