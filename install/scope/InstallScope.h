#pragma once

#include "install/model/FoldersInForce.h"

#include <juce_core/juce_core.h>

// Where one kind of install goes and what it needs: for everyone on the machine, or for
// one account alone. It owns the settings folder with the settings file and the pass lock,
// the plug-in folder of each format, the formats it offers, and whether a pass needs
// administrator (root) rights. The window and the command line both take one, made at
// start-up; neither works out a folder of its own.
class InstallScope final
{
public:
    enum class Kind
    {
        machine,
        user
    };

    // For everyone: the settings folder inside applicationData, the default plug-in folders
    // below pluginBase; "~" in the shared settings is root's own home.
    static InstallScope machine (const juce::File& applicationData, const juce::File& pluginBase);

    // For one account: its settings folder inside its configuration folder, its plug-in
    // folders below base (the home; on Windows the local application data), and "~" in
    // its settings file is home.
    static InstallScope user (const juce::File& configuration, const juce::File& base, const juce::File& home);

    // This machine's, and this process's account's. For root the account is root's own,
    // from the account database, whatever the environment says: a process running as root
    // never takes a folder another user could name. An ordinary user's HOME and
    // XDG_CONFIG_HOME count when they are absolute and well-formed.
    static InstallScope thisMachine();
    static InstallScope thisUser();

    // The home of the account this process runs as, by the rule above; empty when unknown.
    static juce::File accountHome();

    Kind kind() const { return scopeKind; }
    bool isMachineWide() const { return scopeKind == Kind::machine; }
    juce::String name() const { return isMachineWide() ? "machine" : "user"; }

    // A pass of the machine scope writes where only root (an administrator) may.
    bool needsRights() const { return isMachineWide(); }

    // The maker's folder that holds the settings file and the lock every pass of the scope takes.
    const juce::File& settingsFolder() const { return scopeSettingsFolder; }
    juce::File settingsFile() const;
    juce::File lockFile() const;

    // Where the window keeps its record of every pass: the system's usual place for the
    // scope's logs. A scope made from folders keeps none unless it is given a folder.
    juce::File logFile() const;
    InstallScope withLogFolder (const juce::File&) const;

    // What "~" in the settings file stands for.
    const juce::File& home() const { return tildeHome; }

    const PerFormat<juce::File>& defaultFolders() const { return defaults; }

    // The folder of each format in force: the settings file's, else the defaults (written
    // into a new settings file when createSettings). A format the scope does not offer has
    // no folder, whatever the file names, and says why.
    FoldersInForce folders (bool createSettings) const;

    bool offers (Format format) const { return isMachineWide() || format != Format::AAX; }

    // Why the scope does not offer a format; empty when it does.
    juce::String whyNotOffered (Format format) const;

private:
    InstallScope (Kind, const juce::File& settingsFolder, const PerFormat<juce::File>& defaults,
                  const juce::File& home);

    Kind scopeKind;
    juce::File scopeSettingsFolder;
    PerFormat<juce::File> defaults;
    juce::File tildeHome;
    juce::File logFolder;
};
