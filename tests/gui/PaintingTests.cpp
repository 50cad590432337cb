/*
 * Renders the main screen, its notice and its pages to images and probes pixels against palette
 * colours, mostly at 600 by 600 where the unit is 6. Translucent fills are expected in the colour
 * shade gives by compositing them over the near-black ground. One case compares the whole picture
 * with a stored reference. Another sets a per-user installer beside a machine-wide one and
 * compares them pixel for pixel, using without to mask the areas meant to differ and lightBounds
 * to find text.
 */
#include "helpers/ImageProbe.h"
#include "helpers/TestInstaller.h"
#include "panels/panel_eula.h"
#include "panels/panel_support.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/Palette.h"

#include <catch2/catch_test_macros.hpp>

namespace
{
// What a fill of this colour at this alpha shows over the near-black background, which is what a
// probe reads on a translucent face.
juce::Colour shade (juce::Colour colour, float alpha)
{
    return ImageProbe::over (paletteNearBlack, colour.withAlpha (alpha));
}
}  // namespace

TEST_CASE ("The main screen paints its design at 600 by 600", "[painting]")
{
    TestInstaller installer;
    auto& screen = installer.start();
    const auto image = ImageProbe::render (screen);

    SECTION ("background, top bar, corner dots and section rules")
    {
        // The top bar is blue at y 2 and gone by y 7; near the bottom-right corner three probed
        // points are half grey while 579,579 is dark; the section rules at y 165 and 429 are gone
        // by y 168.
        CHECK (ImageProbe::near (image, 590, 300, paletteNearBlack));
        CHECK (ImageProbe::near (image, 300, 2, paletteBlue));
        CHECK (ImageProbe::near (image, 300, 7, paletteNearBlack));
        CHECK (ImageProbe::near (image, 591, 591, shade (paletteWarmGrey, 0.5f)));
        CHECK (ImageProbe::near (image, 591, 579, shade (paletteWarmGrey, 0.5f)));
        CHECK (ImageProbe::near (image, 579, 591, shade (paletteWarmGrey, 0.5f)));
        CHECK (ImageProbe::near (image, 579, 579, paletteNearBlack));
        CHECK (ImageProbe::near (image, 300, 165, paletteWarmGrey));
        CHECK (ImageProbe::near (image, 300, 429, paletteWarmGrey));
        CHECK (ImageProbe::near (image, 300, 168, paletteNearBlack));
    }

    SECTION ("rows of formats that are not installed are translucent grey")
    {
        // Points inside the format buttons: 280,200 in the first row's left button, which spans 24
        // to 294, 560,200 in its right one, and 280,270 in the second row.
        CHECK (ImageProbe::near (image, 280, 200, shade (paletteWarmGrey, 0.35f)));
        CHECK (ImageProbe::near (image, 560, 200, shade (paletteWarmGrey, 0.35f)));
        CHECK (ImageProbe::near (image, 280, 270, shade (paletteWarmGrey, 0.35f)));
    }

    SECTION ("extras buttons rest in half-transparent grey, select all in a faint one")
    {
        // Each x is four pixels inside one extras button's left edge, and y 470 lies in their band
        // from 441 to 501.
        for (auto x : { 28, 97, 166, 235, 520 })
            CHECK (ImageProbe::near (image, x, 470, shade (paletteWarmGrey, 0.5f)));

        CHECK (ImageProbe::near (image, 484, 147, shade (paletteWarmGrey, 0.1f)));
    }

    SECTION ("the whole picture matches the reference")
    {
        ImageProbe::save (image, "main_screen_600");
        const auto reference = juce::File (TEST_REFERENCE_DIR).getChildFile ("main_screen_600.png");

        // With UPDATE_REFERENCE_IMAGES set to anything, the reference is rewritten from this
        // render before the comparison, which then passes by construction; the old file is deleted
        // first because a JUCE FileOutputStream appends to an existing file.
        if (juce::SystemStats::getEnvironmentVariable ("UPDATE_REFERENCE_IMAGES", {}).isNotEmpty())
        {
            reference.deleteFile();
            juce::FileOutputStream out (reference);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }

        REQUIRE (reference.existsAsFile());
        CHECK (ImageProbe::differingShare (image, juce::ImageFileFormat::loadFrom (reference), 8) < 0.001);
    }
}

TEST_CASE ("Rows follow the disk and the selection on every paint", "[painting]")
{
    TestInstaller installer;
    auto& screen = installer.start();

    // Creating the file at target 1 marks the second format as installed, and its face turns blue
    // at 0.9 with no call on the screen, so each render reads the disk again.
    REQUIRE (installer.target (1).create());
    auto image = ImageProbe::render (screen);
    CHECK (ImageProbe::near (image, 560, 200, shade (paletteBlue, 0.9f)));

    // The selection shows as yellow at 305,210, just left of that button's edge at 306, and it
    // stays when the file is deleted.
    screen.selected[1] = true;
    image = ImageProbe::render (screen);
    CHECK (ImageProbe::near (image, 305, 210, paletteYellow, 40));
    CHECK (ImageProbe::near (image, 560, 200, shade (paletteBlue, 0.9f)));

    REQUIRE (installer.target (1).deleteFile());
    image = ImageProbe::render (screen);
    CHECK (ImageProbe::near (image, 560, 200, shade (paletteWarmGrey, 0.35f)));
    CHECK (ImageProbe::near (image, 305, 210, paletteYellow, 40));
}

TEST_CASE ("Holding Shift turns the install caption into UNINSTALL", "[painting]")
{
    TestInstaller installer;
    auto& screen = installer.start();
    // The caption band lies below the install button, whose bottom is at 501; it must change in
    // over 2 percent of its pixels, at tolerance 40, once Shift is reported held.
    const auto caption = juce::Rectangle<int> (506, 505, 80, 18);

    const auto plain = ImageProbe::render (screen).getClippedImage (caption);
    screen.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    const auto shifted = ImageProbe::render (screen).getClippedImage (caption);

    CHECK (ImageProbe::differingShare (plain, shifted, 40) > 0.02);
    ImageProbe::save (shifted, "install_caption_shift");
}

TEST_CASE ("The screen scales with its width", "[painting]")
{
    TestInstaller installer;
    auto& screen = installer.start();
    // At 1000 the unit is 10, so the 600 probes scale with it: the section rule at 27.5 units lies
    // at y 275 and the corner dot at 98.5 units at 985.
    screen.setSize (1000, 1000);
    const auto image = ImageProbe::render (screen);
    ImageProbe::save (image, "main_screen_1000");

    CHECK (ImageProbe::near (image, 500, 5, paletteBlue));
    CHECK (ImageProbe::near (image, 500, 275, paletteWarmGrey));
    CHECK (ImageProbe::near (image, 985, 985, shade (paletteWarmGrey, 0.5f)));
}

namespace
{
// The smallest rectangle of an area holding every pixel lighter than the threshold
// in its red channel: where light text lies on a dark ground.
juce::Rectangle<int> lightBounds (const juce::Image& image, juce::Rectangle<int> area, int threshold)
{
    // Starting from the first hit, rather than uniting with the default rectangle at the origin,
    // keeps the origin out of the result; an area with no light pixel gives an empty rectangle.
    juce::Rectangle<int> found;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if ((int) ImageProbe::pixel (image, x, y).getRed() > threshold)
                found = found.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : found.getUnion ({ x, y, 1, 1 });

    return found;
}

// A copy with the given areas painted over in one colour, to compare what lies outside them.
juce::Image without (const juce::Image& image, std::initializer_list<juce::Rectangle<int>> areas)
{
    // Both images get the same magenta fill, so the masked areas compare equal and only pixels
    // outside them count.
    auto copy = image.createCopy();
    juce::Graphics g (copy);
    g.setColour (juce::Colours::magenta);

    for (const auto& area : areas)
        g.fillRect (area);

    return copy;
}
}  // namespace

TEST_CASE ("The per-user screen, notice and pages look as the machine-wide ones do", "[painting]")
{
    TestInstaller machine, user;
    auto& machineScreen = machine.start();
    auto& userScreen = user.startForOneUser();
    // At 600 the third format button is 24,252,270,60, so the row area is 22,250,274,64; the scope
    // area keeps that band and width but starts at x 304, two pixels left of the second column.
    const auto aaxRow = machineScreen.formatButtons[2]->getBounds().expanded (2);
    const auto scopeArea = aaxRow.withX (machineScreen.formatButtons[1]->getX() - 2);

    SECTION ("the main screen: the same pixels but for the scope line and the AAX row")
    {
        const auto machineImage = ImageProbe::render (machineScreen);
        const auto userImage = ImageProbe::render (userScreen);
        ImageProbe::save (userImage, "per_user_main_screen");

        // Masked, the two pictures must match exactly; unmasked, they must still differ in over
        // half a percent.
        CHECK (ImageProbe::differingShare (without (machineImage, { aaxRow, scopeArea }),
                                           without (userImage, { aaxRow, scopeArea }), 8)
               == 0.0);
        CHECK (ImageProbe::differingShare (machineImage, userImage, 8) > 0.005);

        CHECK (userScreen.scopeLine() == "Just for you: ~/.vst3, ~/.clap");
        CHECK (machineScreen.scopeLine().isEmpty());
        // Red above 60 picks out light text, so the machine screen has nothing in the scope area
        // and the user screen a line over 150 pixels wide.
        CHECK (lightBounds (machineImage, scopeArea, 60).isEmpty());
        const auto line = lightBounds (userImage, scopeArea, 60);
        CHECK (line.getWidth() > 150);

        // The line is drawn in the one face: as wide as that face sets it.
        const auto font = CustomLookAndFeel::legacyFont (3.0f * userScreen.unit);
        CHECK (std::abs (line.getWidth() - juce::GlyphArrangement::getStringWidthInt (font, userScreen.scopeLine()))
               <= 3);

        // The AAX row, dimmed, reads that there is no folder for it.
        CHECK (ImageProbe::near (userImage, 280, 270, shade (paletteWarmGrey, 0.15f)));
        CHECK (ImageProbe::near (machineImage, 280, 270, shade (paletteWarmGrey, 0.35f)));
        CHECK (userScreen.statusText (2) == "NO USER FOLDER");
        CHECK (userScreen.statusText (0) == "NOT INSTALLED");
    }

    SECTION ("the AAX row cannot be selected, its help line says why, SELECT ALL selects what the scope offers")
    {
        CHECK_FALSE (userScreen.offersFormat (2));
        CHECK (machineScreen.offersFormat (2));
        // Clicking the button of an unoffered format leaves every selection false, and SELECT ALL
        // sets only offered formats, so index 2 stays false on the user screen but not on the
        // machine one.
        userScreen.buttonClicked (userScreen.formatButtons[2].get());
        CHECK (userScreen.selected == std::array<bool, 3> { false, false, false });
        userScreen.buttonClicked (userScreen.selectAllButton.get());
        CHECK (userScreen.selected == std::array<bool, 3> { true, true, false });
        machineScreen.buttonClicked (machineScreen.selectAllButton.get());
        CHECK (machineScreen.selected == std::array<bool, 3> { true, true, true });

        CHECK (userScreen.hintFor ("AAX") == "AAX has no per-user folder: install it for everyone");
        CHECK (machineScreen.hintFor ("AAX") == "Select to install AAX");
        CHECK (userScreen.formatButtons[2]->getHelpText() == userScreen.hintFor ("AAX"));
    }

    SECTION ("the notice: the same pixels, its words in full in the one face")
    {
        REQUIRE (machine.pass ({ 0 }));
        REQUIRE (user.pass ({ 0 }));
        const auto machineImage = ImageProbe::render (*machineScreen.resultPanel);
        const auto userImage = ImageProbe::render (*userScreen.resultPanel);
        ImageProbe::save (userImage, "per_user_notice");
        CHECK (ImageProbe::differingShare (machineImage, userImage, 8) == 0.0);

        const auto u = userScreen.unit;
        // At unit 6 this band is 222,348,156,30; the light words in it must be as wide, within 3
        // pixels, as the default font at 3 units sets the success message.
        const auto textBand = juce::Rectangle<float> (37.0f * u, 58.0f * u, 26.0f * u, 5.0f * u).toNearestInt();
        const auto words = lightBounds (userImage, textBand, 128);
        const auto font = juce::Font (juce::FontOptions {}.withHeight (3.0f * u));
        CHECK (std::abs (words.getWidth() - juce::GlyphArrangement::getStringWidthInt (font, "Operation Successful!"))
               <= 3);
    }

    SECTION ("the licence and support pages: the same pixels but for the settings file they name")
    {
        for (auto* screen : { &machineScreen, &userScreen })
        {
            screen->buttonClicked (screen->extraButtons[0].get());
            screen->buttonClicked (screen->extraButtons[3].get());
        }

        const auto userLicence = ImageProbe::render (*userScreen.eulaPanel);
        ImageProbe::save (userLicence, "per_user_licence_page");
        CHECK (ImageProbe::differingShare (ImageProbe::render (*machineScreen.eulaPanel), userLicence, 8) == 0.0);

        const auto u = userScreen.unit;
        // At unit 6 the about band is 0,390,600,180, the only part of the two support pages
        // allowed to differ.
        const auto about = juce::Rectangle<float> (0.0f, 65.0f * u, 100.0f * u, 30.0f * u).toNearestInt();
        const auto machinePage = ImageProbe::render (*machineScreen.supportPanel);
        const auto userPage = ImageProbe::render (*userScreen.supportPanel);
        ImageProbe::save (userPage, "per_user_support_page");
        CHECK (ImageProbe::differingShare (without (machinePage, { about }), without (userPage, { about }), 8) == 0.0);

        CHECK (userScreen.supportPanel->aboutText().contains ("your personal settings file, found at "
                                                              + userScreen.settingsFolder.getFullPathName()
                                                              + "/PluginManagerSettings.txt"));
        CHECK (userScreen.settingsFolder.isAChildOf (user.scratch / "home/.config"));
        CHECK (machineScreen.supportPanel->aboutText().contains ("the default installation paths"));
    }
}
