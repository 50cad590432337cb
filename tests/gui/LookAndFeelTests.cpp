/*
 * Checks the custom look-and-feel in two ways. It must hand back its single regular typeface for
 * any font, whatever family or style is asked for. Its colour table must set some ids from the
 * palette while leaving the others at the framework's defaults.
 */
#include "helpers/ImageProbe.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/Palette.h"

#include <catch2/catch_test_macros.hpp>

TEST_CASE ("Every font resolves to the one regular face", "[theme]")
{
    CustomLookAndFeel lookAndFeel;
    REQUIRE (lookAndFeel.regularTypeface != nullptr);
    CHECK (lookAndFeel.regularTypeface->getName() == "Source Sans Pro");

    const auto bold = juce::Font (juce::FontOptions {}.withHeight (20.0f).withStyle ("Bold"));
    const auto other = juce::Font (juce::FontOptions { "Liberation Serif", 20.0f, juce::Font::italic });

    // Neither the bold style nor another family gets a face of its own: both resolve to the same
    // typeface pointer.
    CHECK (lookAndFeel.getTypefaceForFont (bold) == lookAndFeel.regularTypeface);
    CHECK (lookAndFeel.getTypefaceForFont (other) == lookAndFeel.regularTypeface);

    SECTION ("once it is the process default, fonts without a face of their own get it")
    {
        auto& previous = juce::LookAndFeel::getDefaultLookAndFeel();
        // Fonts that name no face take one from the process default look-and-feel, so this one is
        // installed here and the previous one is put back at the end.
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        for (const auto& font : { bold, other, juce::Font (juce::FontOptions { 12.0f }) })
        {
            const auto face = font.getTypefacePtr();
            REQUIRE (face != nullptr);
            CHECK (face->getName() == "Source Sans Pro");
            CHECK (face->getStyle() == "Regular");
        }
        juce::LookAndFeel::setDefaultLookAndFeel (&previous);
    }
}

TEST_CASE ("The colour table", "[theme]")
{
    CustomLookAndFeel lookAndFeel;
    const juce::LookAndFeel_V4 framework;

    CHECK (lookAndFeel.findColour (juce::TextEditor::backgroundColourId) == paletteNearBlack);
    CHECK (lookAndFeel.findColour (juce::ScrollBar::thumbColourId) == paletteWarmGrey);
    CHECK (lookAndFeel.findColour (juce::Label::textColourId) == paletteOffWhite);
    // An id the custom table leaves alone must match a plain LookAndFeel_V4.
    CHECK (lookAndFeel.findColour (juce::Slider::trackColourId) == framework.findColour (juce::Slider::trackColourId));
}
