#pragma once

#include "MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A component in a window of its own on the test display, holding the keyboard focus.
// Keys and pointer presses go in through the window's peer, the framework's own entry
// for real events, so they travel the same way as a user's.
//
// Before and after every key and press it waits for the state a user's key relies on:
// the X server has given the window the focus, and the framework has handled that, so
// that one of the window's components holds the framework's focus. The window manager
// may take the focus away for a moment and give it back (another test's window going
// away); the framework then returns it to the component that had it, and the helper
// waits for that rather than choosing a component itself.
class KeyboardWindow final
{
public:
    explicit KeyboardWindow (juce::Component& shown) : component (shown)
    {
        component.addToDesktop (0);
        component.setVisible (true);
        settleFocus();
    }

    ~KeyboardWindow() { component.removeFromDesktop(); }

    bool hasFocus() const
    {
        auto* peer = component.getPeer();
        auto* focus = focused();
        return peer != nullptr && peer->isFocused() && focus != nullptr
            && (focus == &component || component.isParentOf (focus));
    }

    // Waits until the window holds the focus as hasFocus tells it, asking the window
    // manager for it again while the X server gives it to another window. A bounded wait,
    // for a state: a busy machine only makes it longer.
    void settleFocus()
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;

        while (! hasFocus() && juce::Time::getMillisecondCounter() < deadline)
        {
            if (auto* peer = component.getPeer(); peer != nullptr && ! peer->isFocused())
                component.toFront (true);

            pumpMessages (10);
        }
    }

    void press (int keyCode, juce::ModifierKeys modifiers = {}, int times = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            settleFocus();
            component.getPeer()->handleKeyPress (juce::KeyPress (keyCode, modifiers, 0));
            pumpMessages (5);
            settleFocus();
        }
    }

    void tab (int times = 1) { press (juce::KeyPress::tabKey, {}, times); }

    // A press and release of the left button at a point of the component.
    void click (juce::Point<int> at)
    {
        settleFocus();

        auto* peer = component.getPeer();
        const auto position = at.toFloat();
        const auto time = juce::Time::currentTimeMillis();
        const auto pressure = juce::MouseInputSource::defaultPressure;
        const auto orientation = juce::MouseInputSource::defaultOrientation;
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;

        peer->handleMouseEvent (mouse, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), pressure,
                                orientation, time);
        peer->handleMouseEvent (mouse, position, {}, pressure, orientation, time + 50);
        pumpMessages (20);
        settleFocus();
    }

    static juce::Component* focused() { return juce::Component::getCurrentlyFocusedComponent(); }

private:
    juce::Component& component;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardWindow)
};
