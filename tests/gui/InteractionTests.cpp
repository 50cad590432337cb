#include "helpers/MessagePump.h"
#include "helpers/TestInstaller.h"

#include <catch2/catch_test_macros.hpp>

TEST_CASE ("Clicks select formats and SELECT_ALL never clears", "[interaction]")
{
    TestInstaller installer;
    auto& screen = installer.start();
    const auto click = [&screen] (juce::Button& button) { screen.buttonClicked (&button); };

    click (*screen.formatButtons[1]);
    CHECK (screen.selected == std::array<bool, 3> { false, true, false });

    click (*screen.formatButtons[1]);
    CHECK (screen.selected == std::array<bool, 3> { false, false, false });

    click (*screen.formatButtons[2]);
    click (*screen.selectAllButton);
    CHECK (screen.selected == std::array<bool, 3> { true, true, true });

    click (*screen.selectAllButton);
    CHECK (screen.selected == std::array<bool, 3> { true, true, true });
}

TEST_CASE ("The help line explains the button under the pointer", "[interaction]")
{
    TestInstaller installer;
    auto& screen = installer.start();

    CHECK (screen.hintFor ("EULA") == "Click to read End-User License Agreement");
    CHECK (screen.hintFor ("MANUAL") == "Click to open product manual in your web browser");
    CHECK (screen.hintFor ("WEBSITE") == "Click to open product page on the Tovin Drift website");
    CHECK (screen.hintFor ("SUPPORT") == "Email and Discord support");
    CHECK (screen.hintFor ("INSTALL") == "Click to install selected. Shift-click to uninstall selected");
    CHECK (screen.hintFor ("SELECT_ALL").isEmpty());

    for (const auto& name : formatNames)
        CHECK (screen.hintFor (name) == "Select to install " + name);

    REQUIRE (installer.target (2).createDirectory());
    CHECK (screen.hintFor ("AAX") == "Select to update AAX to 1.0.12");

    SECTION ("a button the pointer has left empties the line")
    {
        screen.buttonStateChanged (screen.extraButtons[0].get());
        CHECK (screen.hintLabel->getText().isEmpty());
    }
}

TEST_CASE ("Modifier changes keep track of Shift", "[interaction]")
{
    TestInstaller installer;
    auto& screen = installer.start();

    screen.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    CHECK_FALSE (screen.shiftDown);
    CHECK (screen.lastModifierFlags == juce::ModifierKeys::ctrlModifier);

    screen.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier
                                                    | juce::ModifierKeys::leftButtonModifier));
    CHECK (screen.shiftDown);
    CHECK (screen.lastModifierFlags == (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier));

    SECTION ("a click on INSTALL while Shift is down uninstalls")
    {
        REQUIRE (installer.target (1).create());
        screen.selected[1] = true;
        screen.buttonClicked (screen.installButton.get());
        CHECK_FALSE (installer.target (1).exists());
        CHECK (installer.lastResult());
    }

    SECTION ("releasing Shift installs again")
    {
        screen.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        CHECK_FALSE (screen.shiftDown);
        screen.selected[1] = true;
        screen.buttonClicked (screen.installButton.get());
        CHECK (installer.target (1).existsAsFile());
    }
}

namespace
{
// Counts the presses and releases of the left button that reach it.
struct ClickCounter final : juce::Component
{
    int downs = 0, ups = 0;
    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
};

bool serverShows (juce::Component& window)
{
    juce::ChildProcess info;
    const auto id = juce::String::toHexString ((juce::pointer_sized_int) window.getPeer()->getNativeHandle());
    return info.start (juce::StringArray { "xwininfo", "-id", "0x" + id })
        && info.readAllProcessOutput().contains ("IsViewable");
}
}  // namespace

// Whenever the program waits on the X server, Xlib reads every event that has arrived into
// its own queue, and the connection the message loop waits on no longer reads as ready. A
// click that came just before such a wait is handled all the same, with no later event to
// wake the loop: the loop here is the program's own, not the suite's pump.
TEST_CASE ("A click read while the program waits on the X server is handled", "[interaction][focus]")
{
    ClickCounter target;
    target.setBounds (40, 40, 120, 120);
    target.addToDesktop (juce::ComponentPeer::windowIsTemporary);  // no window manager takes the press first
    target.setVisible (true);
    REQUIRE (pumpMessagesUntil ([&] { return target.getPeer() != nullptr && serverShows (target); }, 20000));

    const auto centre = target.getScreenBounds().getCentre();
    juce::ChildProcess xdotool;
    REQUIRE (xdotool.start (
        juce::StringArray { "xdotool", "mousemove", juce::String (centre.x), juce::String (centre.y), "click", "1" }));
    REQUIRE (xdotool.waitForProcessToFinish (20000));

    target.toFront (false);  // waits on the server, so the click is now in Xlib's queue

    const auto end = juce::Time::getMillisecondCounter() + 10000;

    while (target.ups == 0 && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    CHECK (target.downs == 1);
    CHECK (target.ups == 1);
    target.removeFromDesktop();
}
