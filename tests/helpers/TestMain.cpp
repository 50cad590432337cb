#include <catch2/catch_session.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include "theme/CustomLookAndFeel.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

int main (int argc, char* argv[])
{
    // Components here are drawn and animated as on a real desktop, which needs one;
    // listing the tests does not.
    const auto listing =
        std::any_of (argv + 1, argv + argc, [] (const char* arg) { return juce::String (arg).startsWith ("--list"); });

    // The display this run's fixture started names itself in a file of the build folder.
    if (const auto state = juce::SystemStats::getEnvironmentVariable ("TEST_DISPLAY_STATE", {}); state.isNotEmpty())
        if (const auto display = juce::File (state).getChildFile ("display").loadFileAsString().trim();
            display.isNotEmpty())
            setenv ("DISPLAY", display.toRawUTF8(), 1);

    if (! listing && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        std::cerr << "The tests need an X display; ctest starts one for them (see tests/CMakeLists.txt)." << std::endl;
        return 1;
    }

    // One framework instance for the whole run: a message thread, fonts and the desktop.
    const juce::ScopedJuceInitialiser_GUI framework;

    // The product's look for the whole run, set before anything is drawn, as the
    // application sets it.
    CustomLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    const auto status = Catch::Session().run (argc, argv);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return status;
}
