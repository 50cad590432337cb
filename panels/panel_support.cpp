/*
 * Paints the support overlay: two contact faces, each with a heading and a paragraph placed beside
 * it, then the about text and a rights line. The about text's wording depends on perUser, and its
 * path is built from settingsFolder. This page never sets unit; coverScreen on the main screen
 * assigns it before setBounds triggers resized. Clicks are routed by button name, either to the
 * default browser or to OverlayPage::close.
 */
#include "panel_support.h"

#include "BinaryData.h"
#include "OverlayPage.h"
#include "InstallerIdentity.h"
#include "theme/Artwork.h"
#include "theme/FocusCue.h"
#include "theme/Palette.h"

// These are used by buttonClicked; the address gets a mailto: prefix there.
const juce::String panel_support::discordInvitation { "https://discord.gg/tovindrift" };
const juce::String panel_support::supportAddress { "support@tovindrift.com" };
// CharPointer_UTF8 makes the escaped bytes read as one UTF-8 character rather than two separate
// chars.
const juce::String panel_support::rightsNotice { juce::CharPointer_UTF8 (
    "\xc2\xa9 2025 Tovin Drift, Inc. All rights reserved.") };

namespace
{
// These are the same shades as the main screen's extras buttons: pressed green, otherwise grey at
// 0.75 hovered or 0.5 at rest.
juce::Colour faceShade (const juce::Button& button)
{
    if (button.isMouseButtonDown())
        return paletteGreen;

    return paletteWarmGrey.withAlpha (button.isMouseOver() ? 0.75f : 0.5f);
}
}  // namespace

panel_support::panel_support()
{
    // paintFace checks each icon for null, so a drawable that fails to load leaves a plain face.
    discordIcon = Artwork::charcoalIcon (BinaryData::icon_discord_svg, BinaryData::icon_discord_svgSize);
    mailIcon = Artwork::charcoalIcon (BinaryData::icon_mail_svg, BinaryData::icon_mail_svgSize);

    // buttonClicked dispatches on these names, so renaming one here requires the same change
    // there.
    closeButton = Artwork::transparentButton (*this, *this, "X", "Close");
    discordButton = Artwork::transparentButton (*this, *this, "DISCORD", "Discord");
    mailButton = Artwork::transparentButton (*this, *this, "MAIL", "E-mail");
    // Focus runs from the Discord button to e-mail, then close.
    OverlayPage::orderFocus (*this, { discordButton.get(), mailButton.get(), closeButton.get() });
}

panel_support::~panel_support()
{
    // The icons are released first, then the buttons, each reset explicitly.
    mailIcon = nullptr;
    discordIcon = nullptr;
    discordButton = nullptr;
    mailButton = nullptr;
    closeButton = nullptr;
}

juce::String panel_support::aboutText() const
{
    // The prefix wording switches on perUser. The path is always settingsFolder's full path with
    // the settings file's name appended.
    return "The Tovin Drift Plugin Manager v" + installerVersion
         + " cross-platform installater. \nFeel free to drop us a line if you have any suggestions or questions "
           "concerning its use. "
         + (perUser ? "You can edit your own installation paths in your personal settings file, found at "
                    : "You can edit the default installation paths in the text file found at ")
         + settingsFolder.getFullPathName() + "/PluginManagerSettings.txt";
}

void panel_support::paint (juce::Graphics& g)
{
    const auto u = unit;

    g.fillAll (paletteNearBlack);
    OverlayPage::paintCloseMark (g, *closeButton, u);

    g.setColour (paletteOffWhite);
    // Heading positions are in units. The Discord heading's 10u box starts at 7u, and the e-mail
    // heading's at 27u.
    paintHeading (g, "DISCORD", 7.0f, 5.0f);
    paintFace (g, *discordButton, discordIcon.get());
    paintParagraph (g,
                    "The Tovin Drift Discord is a vibrant community of musicians and producers, and this is the "
                    "fastest way to get answers to simple questions. Just join and drop in the appropriate channel. ",
                    *discordButton);

    g.setColour (paletteOffWhite);
    paintHeading (g, "E-MAIL", 27.0f, 5.0f);
    paintFace (g, *mailButton, mailIcon.get());
    paintParagraph (g,
                    "If you have more complicated questions, or matters that need to remain private, concerning "
                    "account information, etc., feel free to email us.",
                    *mailButton);

    g.setColour (paletteWarmGrey);
    // The about heading starts at 57u, and its text box runs 8u lower, from 65u to 95u, where the
    // rights line begins.
    paintHeading (g, "ABOUT TOVIN DRIFT PLUGIN MANAGER", 57.0f, 3.0f);
    g.setFont (3.0f * u);
    g.drawFittedText (aboutText(),
                      { juce::roundToInt (10.0f * u), juce::roundToInt (57.0f * u + 8.0f * u),
                        juce::roundToInt (80.0f * u), juce::roundToInt (30.0f * u) },
                      juce::Justification::topLeft, 20);

    // The last line of the page, below the about text's whole area, ending 1u above the page's edge.
    g.setColour (paletteWarmGrey.withAlpha (0.5f));
    g.setFont (3.0f * u);
    g.drawText (rightsNotice, juce::Rectangle<float> (10.0f * u, 95.0f * u, 80.0f * u, 4.0f * u),
                juce::Justification::centredLeft, true);
}

void panel_support::paintHeading (juce::Graphics& g, const juce::String& text, float y, float height) const
{
    // The font height is given in units, but the box stays 10u tall whatever the height.
    g.setFont (height * unit);
    g.drawText (text, juce::Rectangle<float> (10.0f * unit, y * unit, 80.0f * unit, 10.0f * unit),
                juce::Justification::centredLeft, true);
}

void panel_support::paintFace (juce::Graphics& g, const juce::Button& button, juce::Drawable* icon) const
{
    const auto b = button.getBounds().toFloat();

    g.setColour (faceShade (button));
    g.fillRoundedRectangle (b, unit);

    if (icon != nullptr)
        icon->drawWithin (g, b.reduced (2.0f * unit), juce::RectanglePlacement::centred, 1.0f);

    FocusCue::paintRing (g, button, b, unit);
}

void panel_support::paintParagraph (juce::Graphics& g, const juce::String& text, const juce::Button& button) const
{
    const auto u = unit;

    g.setColour (paletteWarmGrey);
    g.setFont (3.0f * u);
    // Each paragraph starts 12u right of its button's left edge, level with its top, in a box 70u
    // by 30u holding at most 20 lines.
    g.drawFittedText (text,
                      { juce::roundToInt ((float) button.getX() + 12.0f * u), button.getY(),
                        juce::roundToInt (70.0f * u), juce::roundToInt (30.0f * u) },
                      juce::Justification::topLeft, 20);
}

void panel_support::resized()
{
    OverlayPage::placeCloseButton (*closeButton, unit);
    // Each contact face sits 8u below the top of its heading's box: 15u under the heading at 7u,
    // and 35u under the one at 27u.
    OverlayPage::place (*discordButton, unit, 10.0f, 15.0f, 10.0f, 10.0f);
    OverlayPage::place (*mailButton, unit, 10.0f, 35.0f, 10.0f, 10.0f);
}

void panel_support::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();

    // Names that match none of the three are ignored.
    if (name == "X")
        OverlayPage::close (*this);
    else if (name == "DISCORD")
        juce::URL (discordInvitation).launchInDefaultBrowser();
    else if (name == "MAIL")
        juce::URL ("mailto:" + supportAddress).launchInDefaultBrowser();
}
