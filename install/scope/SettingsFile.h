#pragma once

#include "install/model/FoldersInForce.h"
#include <juce_core/juce_core.h>

#include <optional>

// The shared settings file of every installer of the maker: its location, its text,
// and the plug-in folders it names.
class SettingsFile final
{
public:
    static const juce::String fileName;

    // The folder of each format, by format index, as the file's content names them: a
    // missing attribute gives an empty File. Nothing when it is not a readable document.
    // A path that starts with "~" lies in home ("~" alone or "~/..."), never in a folder
    // the environment names; "~name", or any "~" where home is empty, gives no folder.
    // A path that is not absolute gives no folder either, with its reason.
    static std::optional<FoldersInForce> readFolders (const juce::MemoryBlock& content, const juce::File& home = {});

    // What "~" means in the machine-wide settings: the home of root's own account, as the
    // account database names it, since machine-wide passes run as root.
    static juce::File machineHome();

    // The document a first start writes, naming the folders in force.
    static juce::XmlElement makeDocument (const PerFormat<juce::File>& folders);

    // The maker's folder inside a base folder: the settings folder inside the application
    // data (or an account's configuration folder), a log folder inside a state folder.
    static juce::File makerFolderIn (const juce::File& base);

    // The folders in force: the file's when it is there, otherwise the defaults, which a
    // first start writes into a new file for every later installer.
    // A user's own settings file (machineWide false) takes no part in the machine's
    // protection of the shared one.
    // A file that is there but cannot be read as settings leaves the defaults, untouched,
    // with a warning that says so.
    static FoldersInForce loadOrCreate (const juce::File& settingsFolder, const PerFormat<juce::File>& defaults,
                                        const juce::File& home = {}, bool machineWide = true);

    // The same folders, reading only: a missing file leaves the defaults and writes nothing.
    static FoldersInForce read (const juce::File& settingsFolder, const PerFormat<juce::File>& defaults,
                                const juce::File& home = {});

    // Elements nested deeper than this are not a settings file but an attack on the
    // framework's XML reader, which descends once per level.
    static constexpr int deepestNesting = 256;

    // The longest path of a folder, in characters, on any system the program runs on (a
    // Windows path, in UTF-16 units); a longer one names no folder, with its reason.
    static constexpr int longestPath = 32767;

private:
    // Readies the settings folder for the settings file to be made or used in; false when
    // it must not be (the defaults then stay in force).
    static bool prepareSettingsFolder (const juce::File& settingsFolder, bool machineWide);

    SettingsFile() = delete;
};
