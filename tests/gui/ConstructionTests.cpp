/*
 * Starts the installer's main screen through TestInstaller and checks how it is built. The checks
 * cover the order, names, transparency and visibility of its nine buttons, the hint label after
 * them, click routing, label styling, size, product fields, default install targets and icons. A
 * second case checks what starting and closing the installer does to a script.sh in the shared
 * temporary folder: elsewhere it must stay, while on Windows it is expected to be gone.
 */
#include "InstallerIdentity.h"
#include "install/model/FormatFacts.h"
#include "helpers/MessagePump.h"
#include "helpers/TestInstaller.h"

#include <catch2/catch_test_macros.hpp>

TEST_CASE ("The main screen is built with its named transparent buttons", "[construction]")
{
    TestInstaller installer;
    auto& screen = installer.start();

    SECTION ("children in order: extras, formats, install, select all, hint label")
    {
        const juce::StringArray expected { "EULA", "MANUAL", "WEBSITE", "SUPPORT",   "VST3",
                                           "CLAP", "AAX",    "INSTALL", "SELECT_ALL" };
        // Nine buttons plus the hint label, which is checked separately at index 9.
        REQUIRE (screen.getNumChildComponents() == 10);

        for (int i = 0; i < expected.size(); ++i)
        {
            auto* button = dynamic_cast<juce::TextButton*> (screen.getChildComponent (i));
            REQUIRE (button != nullptr);
            CHECK (button->getName() == expected[i]);
            CHECK (button->getButtonText().isEmpty());
            // Alpha is zero yet the button is visible, so each button draws nothing itself but
            // still takes clicks.
            CHECK (button->getAlpha() == 0.0f);
            CHECK (button->isVisible());
        }

        CHECK (screen.getChildComponent (9) == screen.hintLabel.get());
    }

    SECTION ("a click on any button reaches the main screen")
    {
        CHECK_FALSE (screen.selected[2]);
        screen.formatButtons[2]->triggerClick();
        // JUCE's triggerClick delivers the click through the message queue, so messages are pumped
        // before the selection is read.
        pumpMessages (50);
        CHECK (screen.selected[2]);
    }

    SECTION ("the hint label shows the installer's version in translucent warm grey")
    {
        CHECK (screen.hintLabel->getText() == installerVersion);
        CHECK (screen.hintLabel->getJustificationType() == juce::Justification::centred);
        CHECK (screen.hintLabel->findColour (juce::Label::textColourId) == juce::Colour (0x80aaa6a6));
    }

    SECTION ("600 by 600, with the unit taken from the width")
    {
        CHECK (screen.getWidth() == 600);
        CHECK (screen.getHeight() == 600);
        // 6 is the 600-pixel width divided by 100.
        CHECK (screen.unit == 6.0f);
    }

    SECTION ("the product definition and the default folders")
    {
        CHECK (screen.productName == "Glass Tundra Lights");
        CHECK (screen.productVersion == "1.0.12");
        // Targets are indexed like the format buttons, 0 for VST3 and 2 for AAX, each under the
        // scratch plug-in base.
        CHECK (screen.installTarget (0)
               == FormatFacts::defaultFolders (installer.scratch.pluginBase())[Format::VST3].getChildFile (
                   "Glass Tundra Lights.vst3"));
        CHECK (screen.installTarget (2)
               == FormatFacts::defaultFolders (installer.scratch.pluginBase())[Format::AAX].getChildFile (
                   "Glass Tundra Lights.aaxplugin"));
        CHECK (screen.manualUrl.toString (false)
               == "https://docs.tovindrift.com/manuals/Glass_Tundra_Lights_Manual.pdf");
    }

    SECTION ("all eight icons are made")
    {
        for (auto& icon : screen.formatIcons)
            CHECK (icon != nullptr);

        for (auto& icon : screen.extraIcons)
            CHECK (icon != nullptr);
    }
}

TEST_CASE ("Closing leaves a script.sh in the shared temporary folder alone", "[construction]")
{
    const auto leftover = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("script.sh");
    const auto existedBefore = leftover.exists();

    // The file is written only when absent, so an existing one is never overwritten.
    if (! existedBefore)
        REQUIRE (leftover.replaceWithText ("someone else's"));

    {
        // The block ends the installer's life here, so the checks below see what closing did.
        TestInstaller installer;
        installer.start();
    }

#if JUCE_WINDOWS
    CHECK_FALSE (leftover.exists());
#else
    CHECK (leftover.existsAsFile());
#endif

    // Only a file this test made is removed.
    if (! existedBefore)
        leftover.deleteFile();
}
