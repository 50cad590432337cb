/*
 * Drives the main screen, its licence and support pages, and the scope choice page through a
 * KeyboardWindow, which puts a component in a real window, sends it key presses and pointer
 * clicks, and reports the focused component. The checks cover the Tab order and its wrap, Space
 * and Return acting as clicks, and Shift turning INSTALL into uninstall. They also cover where
 * focus goes when pages open and close, and whether the focus ring is painted, probed pixel by
 * pixel in images rendered with ImageProbe. Finally they check the roles, titles, descriptions and
 * states that accessibility handlers report.
 */
#include "helpers/ImageProbe.h"
#include "helpers/KeyboardWindow.h"
#include "helpers/TestInstaller.h"
#include "panels/panel_eula.h"
#include "panels/panel_scope.h"
#include "panels/panel_support.h"
#include "theme/Palette.h"

#include <catch2/catch_test_macros.hpp>

namespace
{
// Shift alone, used for Shift+Tab, Shift+Return and the Uninstall title.
const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

juce::String nameOf (juce::Component* component)
{
    // Names the focus holder, giving a readable "(nothing)" when no component holds it rather than
    // dereferencing null.
    return component != nullptr ? component->getName() : juce::String ("(nothing)");
}

int viewTop (juce::TextEditor& editor)
{
    // The editor's scroll position lives in its Viewport child.
    for (auto* child : editor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return viewport->getViewPositionY();

    // With no viewport the result is -1, which fails the later check that paging moved the view
    // down.
    return -1;
}
}  // namespace

TEST_CASE ("Tab goes round the main screen's buttons in order and wraps", "[keyboard][focus]")
{
    TestInstaller installer;
    auto& screen = installer.start();
    KeyboardWindow window (screen);
    REQUIRE (window.hasFocus());

    // The screen itself holds the focus at first, so the first Tab lands on VST3.
    CHECK (KeyboardWindow::focused() == &screen);

    // Ten steps: the nine buttons, then VST3 again to show the wrap after INSTALL.
    const juce::StringArray order { "VST3",   "CLAP",    "AAX",     "SELECT_ALL", "EULA",
                                    "MANUAL", "WEBSITE", "SUPPORT", "INSTALL",    "VST3" };

    for (const auto& expected : order)
    {
        window.tab();
        CHECK (nameOf (KeyboardWindow::focused()) == expected);
    }

    // The buttons are fully transparent, and still take the focus.
    CHECK (screen.formatButtons[0]->getAlpha() == 0.0f);

    window.press (juce::KeyPress::tabKey, shift);
    CHECK (nameOf (KeyboardWindow::focused()) == "INSTALL");
    // Seven steps back from INSTALL pass SUPPORT, WEBSITE, MANUAL, EULA, SELECT_ALL and AAX, and
    // end on CLAP.
    window.press (juce::KeyPress::tabKey, shift, 7);
    CHECK (nameOf (KeyboardWindow::focused()) == "CLAP");

    SECTION ("the help line follows the keyboard focus")
    {
        CHECK (screen.hintLabel->getText() == "Select to install CLAP");
        // Seven Tabs from CLAP pass AAX, SELECT_ALL, EULA, MANUAL, WEBSITE and SUPPORT, and end on
        // INSTALL.
        window.tab (7);
        CHECK (screen.hintLabel->getText() == "Click to install selected. Shift-click to uninstall selected");
    }
}

TEST_CASE ("Space and Return act as clicks, and Shift+Return on INSTALL uninstalls", "[keyboard][focus]")
{
    TestInstaller installer;
    auto& screen = installer.start();
    KeyboardWindow window (screen);
    REQUIRE (window.hasFocus());

    window.tab();
    window.press (juce::KeyPress::spaceKey);
    CHECK (screen.selected == std::array<bool, 3> { true, false, false });
    // Return on the same button toggles VST3 off again.
    window.press (juce::KeyPress::returnKey);
    CHECK (screen.selected == std::array<bool, 3> { false, false, false });

    // VST3 is focused, so three Tabs go through CLAP and AAX to SELECT_ALL.
    window.tab (3);
    REQUIRE (nameOf (KeyboardWindow::focused()) == "SELECT_ALL");
    window.press (juce::KeyPress::returnKey);
    CHECK (screen.selected == std::array<bool, 3> { true, true, true });

    // Back to AAX, where Space deselects it and leaves VST3 and CLAP selected; three more steps
    // back pass CLAP and VST3 and wrap to INSTALL.
    window.press (juce::KeyPress::tabKey, shift);
    window.press (juce::KeyPress::spaceKey);
    window.press (juce::KeyPress::tabKey, shift, 3);
    REQUIRE (nameOf (KeyboardWindow::focused()) == "INSTALL");
    window.press (juce::KeyPress::returnKey);
    // VST3 installs as a folder and CLAP as a file, while the deselected AAX stays absent.
    CHECK (installer.target (0).isDirectory());
    CHECK (installer.target (1).existsAsFile());
    CHECK_FALSE (installer.target (2).exists());
    CHECK (installer.lastResult());
    CHECK (nameOf (KeyboardWindow::focused()) == "INSTALL");

    screen.selected = { true, true, false };
    // Return with Shift also records Shift as down, so the same button uninstalls VST3 and CLAP.
    window.press (juce::KeyPress::returnKey, shift);
    CHECK (screen.shiftDown);
    CHECK_FALSE (installer.target (0).exists());
    CHECK_FALSE (installer.target (1).exists());
    CHECK (installer.lastResult());

    SECTION ("a key with Ctrl or Alt is no click")
    {
        screen.selected = { false, false, false };
        // From INSTALL, one Tab wraps to VST3.
        window.tab();
        window.press (juce::KeyPress::spaceKey, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        CHECK (screen.selected == std::array<bool, 3> { false, false, false });
    }
}

TEST_CASE ("Pages open on the keyboard, go round their controls, and Escape closes them", "[keyboard][focus]")
{
    TestInstaller installer;
    auto& screen = installer.start();
    KeyboardWindow window (screen);
    REQUIRE (window.hasFocus());

    SECTION ("the licence page: the text takes the keys, Escape returns to EULA")
    {
        // Five Tabs from the screen pass VST3, CLAP, AAX and SELECT_ALL, and end on EULA.
        window.tab (5);
        window.press (juce::KeyPress::returnKey);
        REQUIRE (screen.eulaPanel != nullptr);
        auto& editor = *screen.eulaPanel->eulaEditor;
        // The page hands the focus to its text, so scrolling keys reach it.
        CHECK (KeyboardWindow::focused() == &editor);

        window.press (juce::KeyPress::pageDownKey, {}, 3);
        const auto afterPages = viewTop (editor);
        CHECK (afterPages > 0);
        window.press (juce::KeyPress::upKey, {}, 40);
        // Forty presses of Up must move the view back above where three presses of Page Down left
        // it.
        CHECK (viewTop (editor) < afterPages);

        window.tab();
        CHECK (KeyboardWindow::focused() == screen.eulaPanel->closeButton.get());
        window.tab();
        // The page's cycle holds only the text and its close mark.
        CHECK (KeyboardWindow::focused() == &editor);

        window.press (juce::KeyPress::escapeKey);
        CHECK (screen.eulaPanel->getParentComponent() == nullptr);
        // Closing returns the focus to the button that opened the page.
        CHECK (KeyboardWindow::focused() == screen.extraButtons[0].get());
    }

    SECTION ("the support page: DISCORD, MAIL, the close mark; Space on it returns to SUPPORT")
    {
        // Eight Tabs reach SUPPORT.
        window.tab (8);
        window.press (juce::KeyPress::spaceKey);
        REQUIRE (screen.supportPanel != nullptr);
        auto& page = *screen.supportPanel;

        CHECK (KeyboardWindow::focused() == page.discordButton.get());
        window.tab();
        CHECK (KeyboardWindow::focused() == page.mailButton.get());
        window.tab();
        CHECK (KeyboardWindow::focused() == page.closeButton.get());
        window.tab();
        CHECK (KeyboardWindow::focused() == page.discordButton.get());
        window.press (juce::KeyPress::tabKey, shift);
        CHECK (KeyboardWindow::focused() == page.closeButton.get());

        window.press (juce::KeyPress::spaceKey);
        CHECK (page.getParentComponent() == nullptr);
        // extraButtons[3] is SUPPORT, which opened the page.
        CHECK (KeyboardWindow::focused() == screen.extraButtons[3].get());
    }

    SECTION ("a page the pointer opened puts the focus on its close mark, where Escape still works")
    {
        window.click (screen.extraButtons[0]->getBounds().getCentre());
        REQUIRE (screen.eulaPanel != nullptr);
        // Opened by the pointer, the page focuses its close mark rather than its text.
        CHECK (KeyboardWindow::focused() == screen.eulaPanel->closeButton.get());

        window.press (juce::KeyPress::escapeKey);
        CHECK (screen.eulaPanel->getParentComponent() == nullptr);
        CHECK (KeyboardWindow::focused() == screen.extraButtons[0].get());
    }
}

TEST_CASE ("The focus ring is painted only after the keyboard is used", "[keyboard][painting][focus]")
{
    TestInstaller installer;
    auto& screen = installer.start();
    KeyboardWindow window (screen);
    REQUIRE (window.hasFocus());
    const auto reference =
        juce::ImageFileFormat::loadFrom (juce::File (TEST_REFERENCE_DIR).getChildFile ("main_screen_600.png"));
    // The ring shows as off-white, within a tolerance of 40, at x 28 beside VST3.
    const auto ringOnVst3 = [&screen]
    { return ImageProbe::near (ImageProbe::render (screen), 28, 210, paletteOffWhite, 40); };

    // After the pointer's clicks, VST3 holds the focus and the screen looks as designed.
    window.click ({ 150, 210 });
    // Clicking VST3 twice toggles it on and off, so the selection matches the reference image
    // again.
    window.click ({ 150, 210 });

    // Whether the click itself took the focus depends on when the window manager made the
    // window active; the pointer was used last either way.
    screen.formatButtons[0]->grabKeyboardFocus();
    // The focus on VST3 came from code, and the pointer was used last, so no ring is painted.
    REQUIRE (KeyboardWindow::focused() == screen.formatButtons[0].get());
    CHECK_FALSE (ringOnVst3());
    // At most 0.1% of pixels may differ from the reference, with 8 passed as the tolerance.
    CHECK (ImageProbe::differingShare (ImageProbe::render (screen), reference, 8) < 0.001);

    window.press (juce::KeyPress::tabKey, shift);
    // Leaving VST3 and coming back by keyboard marks the keyboard as used, so the ring appears.
    window.tab();
    const auto withRing = ImageProbe::render (screen);
    ImageProbe::save (withRing, "focus_ring_vst3");
    CHECK (ringOnVst3());
    // Four pixels further left, the background is near-black overlaid with warm grey at 35% alpha.
    CHECK (ImageProbe::near (withRing, 24, 210, paletteNearBlack.overlaidWith (paletteWarmGrey.withAlpha (0.35f))));

    SECTION ("over the selection outline both stay visible")
    {
        window.press (juce::KeyPress::spaceKey);
        const auto image = ImageProbe::render (screen);
        // Space selects VST3: the ring stays at x 28, while the yellow selection outline shows at
        // x 24.
        CHECK (ImageProbe::near (image, 28, 210, paletteOffWhite, 40));
        CHECK (ImageProbe::near (image, 24, 210, paletteYellow, 40));
    }

    SECTION ("a pointer press hides it again")
    {
        // A pointer press elsewhere on the screen switches back to pointer mode.
        window.click ({ 300, 590 });
        CHECK_FALSE (ringOnVst3());
    }
}

TEST_CASE ("Assistive technology hears what each button is, says and holds", "[accessibility][focus]")
{
    TestInstaller installer;
    auto& screen = installer.start();
    KeyboardWindow window (screen);  // handlers exist for components in a window
    const auto handler = [] (juce::Component& c) -> juce::AccessibilityHandler&
    {
        auto* h = c.getAccessibilityHandler();
        // A missing handler fails the test here rather than being dereferenced.
        REQUIRE (h != nullptr);
        return *h;
    };

    auto& vst3 = handler (*screen.formatButtons[0]);
    CHECK (vst3.getRole() == juce::AccessibilityRole::toggleButton);
    CHECK (vst3.getTitle() == "VST3");
    // The description follows whether the format's target exists, so creating the folder below
    // changes it with no further click.
    CHECK (vst3.getDescription() == "not installed");
    CHECK (vst3.getCurrentState().isCheckable());
    CHECK_FALSE (vst3.getCurrentState().isChecked());
    CHECK_FALSE (vst3.isIgnored());

    screen.buttonClicked (screen.formatButtons[0].get());
    // The toggle state follows the screen's selection.
    CHECK (vst3.getCurrentState().isChecked());
    REQUIRE (installer.target (0).createDirectory());
    CHECK (vst3.getDescription() == "installed");
    CHECK (handler (*screen.formatButtons[2]).getTitle() == "AAX");

    auto& install = handler (*screen.installButton);
    CHECK (install.getRole() == juce::AccessibilityRole::button);
    CHECK (install.getTitle() == "Install");
    CHECK (install.getDescription() == "Installs the selected formats; with Shift, uninstalls them");
    CHECK_FALSE (install.getCurrentState().isCheckable());
    // Shift alone turns the INSTALL button's title into Uninstall.
    screen.modifierKeysChanged (shift);
    CHECK (install.getTitle() == "Uninstall");

    const juce::StringArray extras { "EULA", "Manual", "Website", "Support" };

    // Titles are word-cased, unlike the buttons' upper-case component names.
    for (int slot = 0; slot < 4; ++slot)
        CHECK (handler (*screen.extraButtons[(size_t) slot]).getTitle() == extras[slot]);

    CHECK (handler (*screen.selectAllButton).getTitle() == "Select all");
    CHECK (handler (*screen.extraButtons[0]).getHelp() == "Click to read End-User License Agreement");

    // Opening each page creates its controls, whose handlers are then checked.
    screen.buttonClicked (screen.extraButtons[0].get());
    CHECK (handler (*screen.eulaPanel->closeButton).getTitle() == "Close");
    CHECK (handler (*screen.eulaPanel->eulaEditor).getTitle() == "License agreement");
    screen.buttonClicked (screen.extraButtons[3].get());
    CHECK (handler (*screen.supportPanel->closeButton).getTitle() == "Close");
    CHECK (handler (*screen.supportPanel->discordButton).getTitle() == "Discord");

    SECTION ("pressing through the handler is a click")
    {
        auto& clap = handler (*screen.formatButtons[1]);
        REQUIRE (clap.getActions().invoke (juce::AccessibilityActionType::toggle));
        // The selection is read only after the queued messages run.
        pumpMessages (50);
        CHECK (screen.selected[1]);
    }

    SECTION ("the result notice announces the outcome")
    {
        // The outcome is told through the result panel's announcement: passing no formats fails,
        // and CLAP alone succeeds.
        CHECK_FALSE (installer.pass ({}));
        CHECK (screen.resultPanel->announcement == "Operation failed");
        CHECK (installer.pass ({ 1 }));
        CHECK (screen.resultPanel->announcement == "Operation successful");

        // Why a format failed is told, though never drawn.
        REQUIRE (installer.folder (2).getParentDirectory().createDirectory());
        // create makes an empty file where AAX's folder should be, so that format fails and its
        // reason joins the announcement.
        REQUIRE (installer.folder (2).create());
        CHECK_FALSE (installer.pass ({ 1, 2 }));
        CHECK (screen.resultPanel->announcement
               == "Operation failed: AAX: " + installer.folder (2).getFullPathName() + " is a file, not a folder");
    }
}

TEST_CASE ("The choice page takes the keys from the first one, as the main screen does", "[keyboard][focus]")
{
    // The choice page stands alone in the window, and onChoice records which way was chosen, true
    // meaning per user.
    panel_scope page;
    std::optional<bool> chose;
    page.onChoice = [&] (bool perUser) { chose = perUser; };
    KeyboardWindow window (page);
    REQUIRE (window.hasFocus());
    // As on the main screen, the page itself takes the focus first.
    CHECK (KeyboardWindow::focused() == &page);

    window.tab();
    CHECK (KeyboardWindow::focused() == page.everyoneButton.get());
    // The ring is painted at once, since the focus came from the keyboard.
    CHECK (ImageProbe::near (ImageProbe::render (page), 28, 170, paletteOffWhite, 40));  // the ring
    window.tab();
    CHECK (KeyboardWindow::focused() == page.justMeButton.get());
    window.tab();
    CHECK (KeyboardWindow::focused() == page.everyoneButton.get());
    window.press (juce::KeyPress::tabKey, shift);
    CHECK (KeyboardWindow::focused() == page.justMeButton.get());
    // Space on the just-me button reports true, per user.
    window.press (juce::KeyPress::spaceKey);
    CHECK (chose == std::optional<bool> (true));
    window.press (juce::KeyPress::tabKey, shift);
    // Shift+Tab wraps back to the everyone button, where Return reports false.
    window.press (juce::KeyPress::returnKey);
    CHECK (chose == std::optional<bool> (false));

    // Both choices must report a button role, the component's own title and some description.
    for (auto* choice : { page.everyoneButton.get(), page.justMeButton.get() })
    {
        const auto* handler = choice->getAccessibilityHandler();
        REQUIRE (handler != nullptr);
        CHECK (handler->getRole() == juce::AccessibilityRole::button);
        CHECK (handler->getTitle() == choice->getTitle());
        CHECK (handler->getDescription().isNotEmpty());
    }
}
