/*
 * Paints the main screen on a grid measured in multiples of unit, with the top bar 100 units wide.
 * The background, header and section headings are drawn first. Each button's face is then painted
 * by a helper that reads the button's bounds, set elsewhere, and its mouse state at that moment.
 * Format rows also take one installedState() reading per paint. Each helper draws the focus ring
 * last, so the ring lies over the face it marks.
 */
#include "MainComponent.h"

#include "InstallerIdentity.h"
#include "theme/FocusCue.h"
#include "theme/Palette.h"

namespace
{
// drawSingleLineText takes whole pixels, so x and the baseline are truncated. The y given is the
// text's baseline, not its top.
void drawLine (juce::Graphics& g, const juce::String& text, float x, float baseline)
{
    g.drawSingleLineText (text, (int) x, (int) baseline, juce::Justification::left);
}

// A pressed button shows green whatever its hover state. Otherwise hovering raises the grey from
// half to three-quarter opacity.
juce::Colour extrasShade (const juce::Button& button)
{
    if (button.isMouseButtonDown())
        return paletteGreen;

    return paletteWarmGrey.withAlpha (button.isMouseOver() ? 0.75f : 0.5f);
}

// A missing drawable is skipped, leaving a plain face.
void drawIcon (juce::Graphics& g, juce::Drawable* icon, juce::Rectangle<float> area)
{
    if (icon != nullptr)
        icon->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}
}  // namespace

void MainComponent::paint (juce::Graphics& g)
{
    const auto u = unit;
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.fillAll (paletteNearBlack);

    g.setColour (paletteBlue);
    g.fillRect (0.0f, 0.0f, 100.0f * u, u);

    g.setColour (paletteWarmGrey.withAlpha (0.5f));
    // The first dot's corner sits 2u in from the right and bottom edges. The other two sit 2u
    // above it and 2u left of it, forming an L. With u = 9 and a width of 900, dotX is 882.
    const auto dotX = width - 1.5f * u - 0.5f * u;
    const auto dotY = height - 1.5f * u - 0.5f * u;
    g.fillEllipse (dotX, dotY, u, u);
    g.fillEllipse (dotX, dotY - 2.0f * u, u, u);
    g.fillEllipse (dotX - 2.0f * u, dotY, u, u);

    // The name at the top and the version line at the bottom share this 12u-tall box, so the
    // version sits under the name.
    const juce::Rectangle<float> titleArea (4.0f * u, 8.0f * u, width, 12.0f * u);
    g.setFont (regularFont (9.0f * u));
    g.setColour (paletteWarmGrey);
    g.drawText (productName + " DEMO", titleArea, juce::Justification::topLeft, true);

    // Passing only a height keeps the current font, so the version line uses regularFont at 4u.
    g.setFont (4.0f * u);
    g.setColour (paletteWarmGrey.withAlpha (0.5f));
    g.drawText ("Version " + productVersion + platformSuffix, titleArea, juce::Justification::bottomLeft, true);

    g.setColour (paletteOffWhite);
    // This uses the 4u font still current from the version line; the next word sets regularFont
    // explicitly.
    drawLine (g, "TOVIN", 4.0f * u, 5.0f * u);

    g.setFont (regularFont (4.0f * u));
    g.setColour (paletteWarmGrey);
    drawLine (g, "DRIFT", 13.0f * u, 5.0f * u);

    g.setColour (paletteWarmGrey.withAlpha (0.5f));
    g.setFont (3.0f * u);
    drawLine (g, "PLUGIN MANAGER", 75.0f * u, 4.0f * u);
    g.setFont (2.0f * u);
    drawLine (g, "v" + installerVersion, 75.0f * u, 6.0f * u);

    g.setColour (paletteWarmGrey);
    g.setFont (4.0f * u);
    drawLine (g, "FORMATS", 4.0f * u, 26.0f * u);
    g.fillRect (4.0f * u, 27.5f * u, 92.0f * u, 0.25f * u);

    g.setColour (paletteWarmGrey);
    g.setFont (4.0f * u);
    drawLine (g, "EXTRAS", 4.0f * u, 70.0f * u);
    g.fillRect (4.0f * u, 71.5f * u, 92.0f * u, 0.25f * u);

    g.setFont (2.5f * u);

    // The four extras pair slot for slot with extraIcons 0 to 3 and with extraNames. The fifth
    // icon is left for the install button.
    for (size_t slot = 0; slot < extraButtons.size(); ++slot)
        paintExtrasButton (g, *extraButtons[slot], extraIcons[slot].get(), 2.0f * u, extraNames[(int) slot]);

    // Holding Shift switches only the caption; the face, icon and 1.5u inset stay the same.
    paintExtrasButton (g, *installButton, extraIcons[4].get(), 1.5f * u, shiftDown ? "UNINSTALL" : "INSTALL");
    paintSelectAllButton (g);

    // One look at the disk per format and paint: whether the item is there, and its
    // version when it is.
    const auto state = installedState();

    // formatAt maps each row index to its format, following the order of formatNames.
    for (int index = 0; index < 3; ++index)
        paintFormatRow (g, index, state.stateOf (formatAt (index)));

    paintScopeLine (g);
}

// Beside the last row, where the design leaves room for a fourth: for whom this window
// installs, and where.
void MainComponent::paintScopeLine (juce::Graphics& g) const
{
    // scopeLine is empty when installing for the whole machine, so nothing is drawn then.
    const auto line = scopeLine();

    if (line.isEmpty())
        return;

    g.setColour (paletteWarmGrey);
    g.setFont (regularFont (3.0f * unit));
    // The text box is the third row's bounds moved to the second row's x and narrowed by 1.5u on
    // each side. The text takes up to two lines and is never squeezed narrower.
    g.drawFittedText (
        line,
        formatButtons[2]->getBounds().withX (formatButtons[1]->getX()).reduced (juce::roundToInt (1.5f * unit), 0),
        juce::Justification::centredLeft, 2, 1.0f);
}

void MainComponent::paintExtrasButton (juce::Graphics& g, const juce::Button& button, juce::Drawable* icon,
                                       float iconInset, const juce::String& caption) const
{
    const auto b = button.getBounds().toFloat();

    g.setColour (extrasShade (button));
    g.fillRoundedRectangle (b, unit);
    drawIcon (g, icon, b.reduced (iconInset));

    g.setColour (paletteWarmGrey);
    // The caption box is the face moved down 3.5u, with the text at its bottom, so the caption
    // hangs below the face.
    g.drawText (caption, b.translated (0.0f, 3.5f * unit), juce::Justification::centredBottom, true);

    FocusCue::paintRing (g, button, b, unit);
}

void MainComponent::paintSelectAllButton (juce::Graphics& g) const
{
    const auto b = selectAllButton->getBounds().toFloat();
    const auto pressed = selectAllButton->isMouseButtonDown();

    g.setFont (3.0f * unit);
    // At rest the face is barely visible, at 10% grey. Pressed, it turns green with charcoal text
    // so the words stay readable.
    g.setColour (pressed ? paletteGreen : paletteWarmGrey.withAlpha (0.1f));
    g.fillRoundedRectangle (b, unit);

    g.setColour (pressed ? paletteCharcoal : paletteWarmGrey);
    g.drawText ("SELECT ALL", b, juce::Justification::centred, true);

    FocusCue::paintRing (g, *selectAllButton, b, unit);
}

void MainComponent::paintFormatRow (juce::Graphics& g, int formatIndex, const FormatState& state) const
{
    const auto u = unit;
    const auto& button = *formatButtons[(size_t) formatIndex];
    const auto b = button.getBounds().toFloat();
    const auto offered = offersFormat (formatIndex);
    // A format the scope gives no folder for never reads as installed, even if files exist. Its
    // status is replaced by noFolderStatus.
    const auto installed = offered && state.installed;
    const auto status = offered ? state.status : juce::String (noFolderStatus);
    const auto hovered = button.isMouseOver();

    // Installed takes precedence over unavailable, and unavailable over the plain grey. Only the
    // installed and plain shades respond to hover.
    if (installed)
        g.setColour (hovered ? paletteBlue : paletteBlue.withAlpha (0.9f));
    else if (! offered)
        g.setColour (paletteWarmGrey.withAlpha (0.15f));
    else
        g.setColour (paletteWarmGrey.withAlpha (hovered ? 0.5f : 0.35f));

    g.fillRoundedRectangle (b, u);

    // Selection is shown as a yellow outline 0.5u thick over whichever fill the row has.
    if (selected[(size_t) formatIndex])
    {
        g.setColour (paletteYellow);
        g.drawRoundedRectangle (b, u, 0.5f * u);
    }

    // The text box is inset 1.5u and shifted 10u right, clearing the icon, which starts 1u in and
    // is 8u wide.
    const auto text = b.reduced (1.5f * u).translated (10.0f * u, 0.0f);

    // An unavailable row keeps its words legible in the shade of the help line.
    g.setColour (offered ? paletteNearBlack : paletteWarmGrey.withAlpha (0.5f));
    g.setFont (3.5f * u);
    g.drawText (formatNames[formatIndex], text, juce::Justification::topLeft, true);
    g.setFont (3.0f * u);
    g.drawText (status, text, juce::Justification::bottomLeft, true);

    // The icon's height is clamped at zero for rows under 2u tall. An unavailable format's icon is
    // drawn at 40% opacity.
    if (auto* icon = formatIcons[(size_t) formatIndex].get())
        icon->drawWithin (g, { b.getX() + u, b.getY() + u, 8.0f * u, juce::jmax (0.0f, b.getHeight() - 2.0f * u) },
                          juce::RectanglePlacement::centred, offered ? 1.0f : 0.4f);

    FocusCue::paintRing (g, button, b, u);
}
