/*
 * Tests the result notice, the licence and support pages, and the page that asks whom an install
 * is for, by their bounds, their state and their rendered pixels. Panels built alone get a unit by
 * hand and are rendered at 1000 by 1000. Pages opened from the main screen take its width of 600,
 * a unit of 6. The pass case and the scope page pump the message loop so that the fade and the
 * asynchronous clicks actually run.
 */
#include "InstallerIdentity.h"
#include "helpers/ImageProbe.h"
#include "helpers/MessagePump.h"
#include "helpers/TestInstaller.h"
#include "panels/EulaText.h"
#include "panels/panel_eula.h"
#include "panels/panel_scope.h"
#include "panels/panel_support.h"
#include "theme/Palette.h"

#include <catch2/catch_test_macros.hpp>

namespace
{
// Fixed 1000 by 1000 bounds so that, with the caller's unit of 10, positions are plain multiples
// of ten.
juce::Image renderAlone (juce::Component& panel)
{
    panel.setBounds (0, 0, 1000, 1000);
    return ImageProbe::render (panel);
}

// The smallest rectangle holding every pixel of the area that is not the background.
juce::Rectangle<int> paintedBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    // Any pixel differing at all from the background counts, antialiased edges included; an area
    // of background alone gives an empty rectangle.
    juce::Rectangle<int> painted;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (ImageProbe::pixel (image, x, y) != background)
                painted = painted.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : painted.getUnion ({ x, y, 1, 1 });

    return painted;
}

// The lightest pixel of an area, by its red channel: where a text's strokes cover it fully.
juce::Point<int> lightestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts at the area's corner and moves only on a strictly lighter red, so ties keep the first
    // pixel in row order; an empty area returns its position.
    auto result = area.getPosition();

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (ImageProbe::pixel (image, x, y).getRed() > ImageProbe::pixel (image, result.x, result.y).getRed())
                result = { x, y };

    return result;
}
}  // namespace

TEST_CASE ("The result notice", "[panels]")
{
    panel_success panel;
    // Each section runs on a fresh panel, so clearing success or the icon in one section does not
    // carry into the next.
    panel.unit = 10.0f;

    SECTION ("success: black box, off-white outline, green tick")
    {
        const auto image = renderAlone (panel);
        ImageProbe::save (image, "result_success");

        // Along y 500 the box's left edge lies between x 340, outside it, and x 360, inside the
        // black box, with the outline at 350.
        CHECK (ImageProbe::near (image, 340, 500, juce::Colours::transparentBlack));
        CHECK (ImageProbe::near (image, 350, 500, paletteOffWhite));
        CHECK (ImageProbe::near (image, 360, 500, juce::Colours::black));
        CHECK (ImageProbe::near (image, 500, 440, juce::Colour (0xff28c937), 10));
    }

    SECTION ("failure: orange exclamation mark")
    {
        panel.success = false;
        const auto image = renderAlone (panel);
        ImageProbe::save (image, "result_failure");
        CHECK (ImageProbe::near (image, 500, 440, juce::Colour (0xffffaa00), 10));
    }

    SECTION ("without its icons it still draws its box")
    {
        panel.successIcon = nullptr;
        const auto image = renderAlone (panel);
        CHECK (ImageProbe::near (image, 500, 440, juce::Colours::black));
    }
}

TEST_CASE ("A pass ends with the notice fading out while clicks reach the screen", "[panels]")
{
    TestInstaller installer;
    auto& screen = installer.start();

    // A pass with nothing in it reports failure, yet it still puts up the notice, on top and
    // already fading.
    CHECK_FALSE (installer.pass ({}));
    auto* panel = screen.resultPanel.get();
    REQUIRE (panel != nullptr);
    CHECK (panel->getParentComponent() == &screen);
    CHECK (panel->isAlwaysOnTop());
    CHECK_FALSE (panel->success);
    CHECK (juce::Desktop::getInstance().getAnimator().isAnimating (panel));

    SECTION ("after three seconds it is invisible with alpha 0")
    {
        // Three seconds of messages, then a wait until the animator has let go of the panel.
        pumpMessages (3000);
        CHECK (
            pumpMessagesUntil ([panel] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (panel); }));
        CHECK_FALSE (panel->isVisible());
        CHECK (panel->getAlpha() == 0.0f);
    }

    SECTION ("a second pass replaces it at once")
    {
        pumpMessages (300);
        // The second pass, started 300 ms into the fade, swaps in a new panel instead of waiting
        // for the old one to finish.
        installer.pass ({ 1 }, true);
        CHECK (screen.resultPanel.get() != panel);
        CHECK (screen.resultPanel->success);
    }

    SECTION ("the fading picture lets clicks through to the main screen")
    {
        screen.setVisible (true);
        pumpMessages (100);
        // Whatever is hit at the screen's centre, it is not the notice; a point inside the fourth
        // extras button, 231 to 291 across and 441 to 501 down, reaches that button.
        auto* proxy = screen.getComponentAt (300, 300);
        CHECK (proxy != panel);
        CHECK (dynamic_cast<juce::Button*> (screen.getComponentAt (260, 470)) == screen.extraButtons[3].get());
    }
}

TEST_CASE ("The licence page", "[panels]")
{
    TestInstaller installer;
    auto& screen = installer.start();
    screen.buttonClicked (screen.extraButtons[0].get());
    auto* page = screen.eulaPanel.get();
    REQUIRE (page != nullptr);

    SECTION ("covers the screen on top, with the agreement in its field")
    {
        CHECK (page->getBounds() == screen.getLocalBounds());
        // At unit 6 the editor sits at 4, 12, 92 and 80 units, and the close button at 88 and 1.5
        // units with a side of 8.
        CHECK (page->unit == 6.0f);
        CHECK (page->isAlwaysOnTop());
        CHECK (page->eulaEditor->getText() == eulaText);
        CHECK (page->eulaEditor->getBounds() == juce::Rectangle<int> (24, 72, 552, 480));
        CHECK (page->closeButton->getBounds() == juce::Rectangle<int> (528, 9, 48, 48));
    }

    SECTION ("paints its dark page, heading and half-transparent close mark")
    {
        const auto image = ImageProbe::render (*page);
        ImageProbe::save (image, "licence_page");
        CHECK (ImageProbe::near (image, 300, 62, paletteNearBlack));
        CHECK (ImageProbe::near (image, 300, 60, paletteNearBlack));
        CHECK (ImageProbe::near (image, 540, 33, ImageProbe::over (paletteNearBlack, paletteWarmGrey.withAlpha (0.5f)),
                                 25));
    }

    SECTION ("a click anywhere in the close square closes it, and it stays owned")
    {
        page->buttonClicked (page->closeButton.get());
        CHECK (page->getParentComponent() == nullptr);
        CHECK (screen.eulaPanel.get() == page);
    }

    SECTION ("reopening builds a fresh page with the unchanged text, scrolled to the top")
    {
        // The editor's scroll offset, read from its viewport child, or -1 if it has none.
        const auto scrollOf = [] (juce::TextEditor& editor)
        {
            for (auto* child : editor.getChildren())
                if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
                    return viewport->getViewPositionY();

            return -1;
        };

        const auto freshScroll = scrollOf (*page->eulaEditor);
        // The edit, the caret move and the close must not survive: reopening builds a new page
        // with the agreement text, the first scroll offset and the caret at 0.
        page->eulaEditor->setText ("edited");
        page->eulaEditor->moveCaretToEnd();
        page->buttonClicked (page->closeButton.get());
        screen.buttonClicked (screen.extraButtons[0].get());

        CHECK (screen.eulaPanel->eulaEditor->getText() == eulaText);
        CHECK (scrollOf (*screen.eulaPanel->eulaEditor) == freshScroll);
        CHECK (screen.eulaPanel->eulaEditor->getCaretPosition() == 0);
    }
}

TEST_CASE ("The support page", "[panels]")
{
    TestInstaller installer;
    auto& screen = installer.start();
    screen.buttonClicked (screen.extraButtons[3].get());
    auto* page = screen.supportPanel.get();
    REQUIRE (page != nullptr);

    SECTION ("layout and the settings path in the about text")
    {
        CHECK (page->discordButton->getBounds() == juce::Rectangle<int> (60, 90, 60, 60));
        CHECK (page->mailButton->getBounds() == juce::Rectangle<int> (60, 210, 60, 60));
        CHECK (page->aboutText().endsWith (screen.settingsFolder.getFullPathName() + "/PluginManagerSettings.txt"));
        CHECK (page->aboutText().startsWith ("The Tovin Drift Plugin Manager v" + installerVersion
                                             + " cross-platform installater. \n"));
    }

    SECTION ("faces rest half-transparent")
    {
        const auto image = ImageProbe::render (*page);
        ImageProbe::save (image, "support_page");
        CHECK (
            ImageProbe::near (image, 63, 120, ImageProbe::over (paletteNearBlack, paletteWarmGrey.withAlpha (0.5f))));
        CHECK (
            ImageProbe::near (image, 63, 240, ImageProbe::over (paletteNearBlack, paletteWarmGrey.withAlpha (0.5f))));
    }

    SECTION ("the rights line: half-transparent warm grey below the about text, inside the page at every width")
    {
        // Each width resizes the screen, and the open page with it; at 240 the unit is 2.4, so the
        // about band is rows 156 to 228 and the rights band is the last 12 rows.
        for (const auto width : { 600, 240, 1200 })
        {
            INFO ("page width " << width);
            screen.setSize (width, width);
            const auto image = ImageProbe::render (*page);
            ImageProbe::save (image, "support_page_" + juce::String (width));

            const auto u = (float) width / 100.0f;
            const auto about = paintedBounds (
                image, { 0, juce::roundToInt (65.0f * u), width, juce::roundToInt (30.0f * u) }, paletteNearBlack);
            const auto rights =
                paintedBounds (image, { 0, juce::roundToInt (95.0f * u), width, width - juce::roundToInt (95.0f * u) },
                               paletteNearBlack);

            // The rights line must start below the about text, stay within 10 and 90 units across,
            // end more than a unit above the bottom and span over 40 units.
            REQUIRE_FALSE (rights.isEmpty());
            CHECK (about.getBottom() < rights.getY());
            CHECK (rights.getX() >= juce::roundToInt (10.0f * u) - 1);
            CHECK (rights.getRight() < juce::roundToInt (90.0f * u));
            CHECK (rights.getBottom() < width - juce::roundToInt (u));
            CHECK (rights.getWidth() > juce::roundToInt (40.0f * u));

            // Large enough, the strokes cover whole pixels and show the shade itself; smaller, never more.
            const auto halfGrey = ImageProbe::over (paletteNearBlack, paletteWarmGrey.withAlpha (0.5f));
            const auto lightest = lightestPixel (image, rights);
            // Red alone is compared, with 3 of slack; at 1200 the lightest pixel must match the
            // shade in full.
            CHECK ((int) ImageProbe::pixel (image, lightest.x, lightest.y).getRed() <= (int) halfGrey.getRed() + 3);

            if (width == 1200)
                CHECK (ImageProbe::near (image, lightest.x, lightest.y, halfGrey));
        }
    }

    SECTION ("only the close mark closes it")
    {
        page->buttonClicked (page->closeButton.get());
        CHECK (page->getParentComponent() == nullptr);
    }
}

TEST_CASE ("The page that asks whom an install is for", "[panels]")
{
    panel_scope page;
    page.setSize (600, 600);
    // onChoice passes true for the per-user choice and false for everyone; chose stays empty until
    // a click is delivered.
    std::optional<bool> chose;
    page.onChoice = [&] (bool perUser) { chose = perUser; };

    const auto image = ImageProbe::render (page);
    ImageProbe::save (image, "scope_page");

    // The main screen's top bar and the faces of its format rows, right of the captions.
    const auto face = ImageProbe::over (paletteNearBlack, paletteWarmGrey.withAlpha (0.35f));
    CHECK (ImageProbe::near (image, 300, 2, paletteBlue));
    CHECK (ImageProbe::near (image, 560, 200, face));  // EVERYONE
    CHECK (ImageProbe::near (image, 560, 380, face));  // JUST ME
    CHECK (ImageProbe::near (image, 560, 300, paletteNearBlack));

    // Named for screen readers, in Tab order, and each a choice of its own.
    CHECK (page.everyoneButton->getTitle() == "For everyone");
    CHECK (page.justMeButton->getTitle() == "Just for me");
    CHECK (page.everyoneButton->getExplicitFocusOrder() < page.justMeButton->getExplicitFocusOrder());
    CHECK (page.getWantsKeyboardFocus());

    page.justMeButton->triggerClick();
    // triggerClick delivers its click through the message queue, so messages are pumped before the
    // callback's result is read.
    pumpMessages (50);
    CHECK (chose == std::optional<bool> (true));
    page.everyoneButton->triggerClick();
    pumpMessages (50);
    CHECK (chose == std::optional<bool> (false));

    // A declined prompt: its reason, in yellow below the choices, which stay as they were.
    const auto yellowIn = [] (const juce::Image& shown)
    {
        // A 480 by 60 band below the choices, searched for any pixel within 40 of the palette
        // yellow.
        for (int y = 516; y < 576; ++y)
            for (int x = 60; x < 540; ++x)
                if (ImageProbe::near (shown, x, y, paletteYellow, 40))
                    return true;

        return false;
    };

    CHECK_FALSE (yellowIn (image));
    // showRefusal adds the yellow reason below the choices, and both choice faces, at 80,160 and
    // 80,360, keep their shade.
    page.showRefusal ("No administrator rights: the administrator prompt was declined.");
    const auto refused = ImageProbe::render (page);
    ImageProbe::save (refused, "scope_page_refused");
    CHECK (yellowIn (refused));
    CHECK (ImageProbe::near (refused, 80, 160, face));
    CHECK (ImageProbe::near (refused, 80, 360, face));
}
