#include "CustomLookAndFeel.h"

#include "BinaryData.h"
#include "Palette.h"

namespace
{
juce::Typeface::Ptr makeRegularTypeface()
{
    if (auto face = juce::Typeface::createSystemTypefaceFor (BinaryData::SourceSansProRegular_ttf,
                                                             (size_t) BinaryData::SourceSansProRegular_ttfSize))
        return face;

    // An unusable font resource must not leave every text without a face.
    return juce::Font (juce::FontOptions {}.withMetricsKind (juce::TypefaceMetricsKind::legacy)).getTypefacePtr();
}
}  // namespace

CustomLookAndFeel::CustomLookAndFeel() : regularTypeface (makeRegularTypeface())
{
    // Only the widgets the program shows: the window, the licence text and its scroll
    // bar, the buttons and the labels.
    setColour (juce::ScrollBar::thumbColourId, paletteWarmGrey);
    setColour (juce::ResizableWindow::backgroundColourId, paletteNearBlack);
    setColour (juce::TextEditor::backgroundColourId, paletteNearBlack);
    setColour (juce::TextButton::buttonColourId, paletteNearBlack);
    setColour (juce::Label::textColourId, paletteOffWhite);
}

CustomLookAndFeel::~CustomLookAndFeel()
{
    regularTypeface = nullptr;
}

juce::Font CustomLookAndFeel::legacyFont (float height)
{
    return juce::Font (juce::FontOptions {}.withMetricsKind (juce::TypefaceMetricsKind::legacy).withHeight (height));
}

juce::Typeface::Ptr CustomLookAndFeel::getTypefaceForFont (const juce::Font&)
{
    return regularTypeface;
}
