#include "InstallScope.h"

#include "SettingsFile.h"
#include "install/model/FormatFacts.h"
#include "install/text/TextDecoding.h"
#include "platform/windows/WindowsPlatform.h"

InstallScope InstallScope::thisMachine()
{
    auto scope = machine (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory),
                          FormatFacts::platformBase());
    scope.logFolder = scope.scopeSettingsFolder;
    return scope;
}

juce::File InstallScope::accountHome()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

InstallScope InstallScope::thisUser()
{
    // The account that runs the process, whoever started it: after an administrator typed a
    // password at the prompt, the administrator's. A folder whose name is not well-formed
    // text (a lone surrogate) is no folder.
    const auto known = [] (WindowsPlatform::KnownFolder folder)
    {
        const auto path = TextDecoding::text (WindowsPlatform::knownFolder (folder).c_str());
        return path.has_value() ? juce::File (*path) : juce::File();
    };
    auto scope = user (known (WindowsPlatform::KnownFolder::roamingAppData),
                       known (WindowsPlatform::KnownFolder::userProgramFilesCommon), accountHome());
    scope.logFolder = SettingsFile::makerFolderIn (known (WindowsPlatform::KnownFolder::localAppData));
    return scope;
}
