/*
 * Checks the custom look-and-feel. Every font request, whatever its family or style, must map to
 * one regular typeface. Combo boxes must lay out and paint as flat charcoal pills, which the tests
 * confirm by sampling rendered pixels through ImageProbe. The colour table overrides only some
 * entries and leaves the rest at the values of the framework's LookAndFeel_V4.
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

    // A bold request with no family and an italic request naming another family: both must still
    // get the one face, so style and family are ignored.
    const auto bold = juce::Font (juce::FontOptions {}.withHeight (20.0f).withStyle ("Bold"));
    const auto other = juce::Font (juce::FontOptions { "Liberation Serif", 20.0f, juce::Font::italic });

    CHECK (lookAndFeel.getTypefaceForFont (bold) == lookAndFeel.regularTypeface);
    CHECK (lookAndFeel.getTypefaceForFont (other) == lookAndFeel.regularTypeface);

    SECTION ("once it is the process default, fonts without a face of their own get it")
    {
        // Kept so it can be reinstated below; otherwise later test cases would keep a default
        // pointing at this local object after it is destroyed.
        auto& previous = juce::LookAndFeel::getDefaultLookAndFeel();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        // The third font sets only a height, the case of a font with no family or style at all;
        // even the bold request must come back as the Regular style.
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

TEST_CASE ("Combo boxes are charcoal pills with centred text", "[theme]")
{
    CustomLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.addItem ("One", 1);
    box.setSelectedId (1);

    SECTION ("20 pixels high")
    {
        box.setSize (120, 20);
        juce::Label label;
        // At 20 pixels the label sits one pixel in from the top and left, 20 - 2 = 18 high, with a
        // 14-point font centred across the box.
        lookAndFeel.positionComboBoxText (box, label);

        CHECK (label.getBounds() == juce::Rectangle<int> (1, 1, 120, 18));
        CHECK (label.getFont().getHeight() == 14.0f);
        CHECK (label.getJustificationType() == juce::Justification::centred);

        // Inside the pill at (10,10) the fill is charcoal, (1,1) lies outside the rounded corner
        // and stays transparent, and (110,10) is where a drop-down arrow would be drawn.
        const auto image = ImageProbe::render (box);
        CHECK (ImageProbe::near (image, 10, 10, paletteCharcoal));
        CHECK (ImageProbe::near (image, 1, 1, juce::Colours::transparentBlack));  // the rounded corner
        CHECK (ImageProbe::near (image, 110, 10, paletteCharcoal));               // no arrow
    }

    SECTION ("40 pixels high: no cap on the font")
    {
        box.setSize (200, 40);
        // The font keeps the same 0.7 ratio to the height as at 20 pixels (14 / 20), so 40 gives
        // 28 with no upper limit.
        CHECK (lookAndFeel.getComboBoxFont (box).getHeight() == 28.0f);
    }

    SECTION ("pressing it changes nothing")
    {
        box.setSize (120, 20);
        // Both images start cleared, so any pixel the pressed state paints differently shows up in
        // the comparison.
        juce::Image up (juce::Image::ARGB, 120, 20, true), down (juce::Image::ARGB, 120, 20, true);
        {
            juce::Graphics g (up);
            // Only the isButtonDown argument differs between the two calls; the button area 0, 0,
            // 120, 20 is the same.
            lookAndFeel.drawComboBox (g, 120, 20, false, 0, 0, 120, 20, box);
        }
        {
            juce::Graphics g (down);
            lookAndFeel.drawComboBox (g, 120, 20, true, 0, 0, 120, 20, box);
        }
        // The share of pixels that differ, with no tolerance, must be exactly zero, so pressing
        // has no visual effect.
        CHECK (ImageProbe::differingShare (up, down, 0) == 0.0);
    }

    // Detaches the look-and-feel so the box refers to it no longer when the locals go out of
    // scope.
    box.setLookAndFeel (nullptr);
}

TEST_CASE ("The colour table and the popup menu font", "[theme]")
{
    CustomLookAndFeel lookAndFeel;
    // A plain LookAndFeel_V4 supplies the framework's colours to compare against entries the
    // custom table leaves alone, such as the slider track below.
    const juce::LookAndFeel_V4 framework;

    CHECK (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId) == paletteNearBlack);
    CHECK (lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId) == juce::Colour (0x8086cf7a));
    CHECK (lookAndFeel.findColour (juce::PopupMenu::textColourId) == paletteOffWhite);
    CHECK (lookAndFeel.findColour (juce::TextEditor::backgroundColourId) == paletteNearBlack);
    CHECK (lookAndFeel.findColour (juce::ScrollBar::thumbColourId) == paletteWarmGrey);
    CHECK (lookAndFeel.findColour (juce::Label::textColourId) == paletteOffWhite);
    CHECK (lookAndFeel.findColour (juce::Slider::trackColourId) == framework.findColour (juce::Slider::trackColourId));

    // Besides its height of 30, the popup font must carry no bold or italic flag and an extra
    // kerning factor of 0.1.
    const auto popupFont = lookAndFeel.getPopupMenuFont();
    CHECK (popupFont.getHeight() == 30.0f);
    CHECK (popupFont.getStyleFlags() == juce::Font::plain);
    CHECK (popupFont.getExtraKerningFactor() == 0.1f);
}
