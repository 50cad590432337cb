/*
 * Draws and runs the choice between installing for everyone or for one user alone. It is laid out
 * in units of a hundredth of its width, like the main screen. A click on either choice reports
 * through onChoice. showRefusal keeps the page open with a reason beneath the choices. Tab from
 * the page itself enters the choices, and any mouse press hides the focus cue again.
 */
#include "panel_scope.h"

#include "OverlayPage.h"
#include "theme/Artwork.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/FocusCue.h"
#include "theme/Palette.h"

namespace
{
// The shades of the main screen's format rows, and the green of a pressed face.
juce::Colour faceShade (const juce::Button& button)
{
    if (button.isMouseButtonDown())
        return paletteGreen;

    return paletteWarmGrey.withAlpha (button.isMouseOver() ? 0.5f : 0.35f);
}
}  // namespace

panel_scope::panel_scope()
{
    everyoneButton = Artwork::transparentButton (*this, *this, "EVERYONE", "For everyone");
    justMeButton = Artwork::transparentButton (*this, *this, "JUST_ME", "Just for me");
    // These descriptions go to accessibility clients and carry the same meaning as the painted
    // status lines.
    everyoneButton->setDescription ("Installs into the computer's plug-in folders; asks for administrator rights");
    justMeButton->setDescription ("Installs into your own plug-in folders; needs no rights");
    // Everyone comes before just-me, matching the way keyPressed picks the first and last choice.
    OverlayPage::orderFocus (*this, { everyoneButton.get(), justMeButton.get() });

    // The page holds the focus while no choice has it: the window hands it over when it
    // is activated, so that keys work before any click.
    setWantsKeyboardFocus (true);
    // Passing true also delivers presses on the child buttons to mouseDown, so clicking a choice
    // hides the focus cue too.
    addMouseListener (this, true);
    // The page starts at 600 wide, so unit is 6 until the owner resizes it.
    setSize (600, 600);
}

panel_scope::~panel_scope()
{
    // The listener is removed before the buttons are released. The buttons are reset explicitly,
    // just-me first.
    removeMouseListener (this);
    justMeButton = nullptr;
    everyoneButton = nullptr;
}

void panel_scope::paint (juce::Graphics& g)
{
    g.fillAll (paletteNearBlack);
    paintHeader (g);

    paintChoice (g, *everyoneButton, "EVERYONE", "Asks for administrator rights",
                 "Into this computer's plug-in folders, for every user and every host.");
    paintChoice (g, *justMeButton, "JUST ME", "Needs no rights",
                 "Into your own plug-in folders (" + userPluginFolders
                     + "), where hosts look first. AAX has no folder of its own there.");

    g.setColour (paletteYellow);
    g.setFont (3.0f * unit);
    // An empty refusal draws nothing. A reason wraps over at most three lines in a box from 86u to
    // 96u.
    g.drawFittedText (refusal,
                      juce::Rectangle<float> (10.0f * unit, 86.0f * unit, 80.0f * unit, 10.0f * unit).toNearestInt(),
                      juce::Justification::topLeft, 3, 1.0f);
}

// The main screen's top bar, maker's name and section heading.
void panel_scope::paintHeader (juce::Graphics& g) const
{
    const auto u = unit;

    g.setColour (paletteBlue);
    g.fillRect (0.0f, 0.0f, 100.0f * u, u);

    g.setFont (CustomLookAndFeel::legacyFont (4.0f * u));
    g.setColour (paletteOffWhite);
    g.drawSingleLineText ("TOVIN", (int) (4.0f * u), (int) (5.0f * u));
    g.setColour (paletteWarmGrey);
    g.drawSingleLineText ("DRIFT", (int) (13.0f * u), (int) (5.0f * u));

    g.setColour (paletteWarmGrey.withAlpha (0.5f));
    g.setFont (3.0f * u);
    g.drawSingleLineText ("PLUGIN MANAGER", (int) (75.0f * u), (int) (4.0f * u));

    g.setColour (paletteWarmGrey);
    g.setFont (4.0f * u);
    g.drawSingleLineText ("INSTALL FOR", (int) (4.0f * u), (int) (17.0f * u));
    g.fillRect (4.0f * u, 18.5f * u, 92.0f * u, 0.25f * u);
}

void panel_scope::showRefusal (const juce::String& reason)
{
    refusal = reason;
    repaint();

    // The announcement is made only when the page has an accessibility handler.
    if (auto* handler = getAccessibilityHandler())
        handler->postAnnouncement (reason, juce::AccessibilityHandler::AnnouncementPriority::high);
}

void panel_scope::paintChoice (juce::Graphics& g, const juce::Button& button, const juce::String& caption,
                               const juce::String& status, const juce::String& explanation) const
{
    const auto u = unit;
    const auto face = button.getBounds().toFloat();

    g.setColour (faceShade (button));
    g.fillRoundedRectangle (face, u);

    const auto text = face.reduced (3.0f * u, 1.5f * u);
    g.setColour (paletteNearBlack);
    g.setFont (3.5f * u);
    g.drawText (caption, text, juce::Justification::topLeft, true);
    g.setFont (3.0f * u);
    g.drawText (status, text, juce::Justification::bottomLeft, true);

    FocusCue::paintRing (g, button, face, u);

    g.setColour (paletteWarmGrey);
    g.drawFittedText (explanation,
                      { button.getX(), juce::roundToInt ((float) button.getBottom() + 2.0f * u), button.getWidth(),
                        juce::roundToInt (12.0f * u) },
                      juce::Justification::topLeft, 3, 1.0f);
}

void panel_scope::resized()
{
    // Placement arguments are in units. With a width of 600, unit is 6, so the everyone face spans
    // 24 to 576 across and 138 to 210 down.
    unit = (float) getWidth() / 100.0f;
    OverlayPage::place (*everyoneButton, unit, 4.0f, 23.0f, 92.0f, 12.0f);
    OverlayPage::place (*justMeButton, unit, 4.0f, 56.0f, 92.0f, 12.0f);
}

void panel_scope::buttonClicked (juce::Button* button)
{
    // An unset callback ignores the click. Any button other than just-me counts as everyone.
    if (onChoice != nullptr)
        onChoice (button == justMeButton.get());
}

bool panel_scope::keyPressed (const juce::KeyPress& key)
{
    // With the focus on the page itself, Tab starts at the first choice and Shift+Tab at
    // the last; between the choices the framework moves it.
    if (! key.isKeyCode (juce::KeyPress::tabKey) || ! hasKeyboardFocus (false))
        return false;

    // Tab is keyboard use, so the focus cue is shown before the focus moves.
    FocusCue::show (*this);
    (key.getModifiers().isShiftDown() ? justMeButton : everyoneButton)->grabKeyboardFocus();
    return true;
}

void panel_scope::mouseDown (const juce::MouseEvent&)
{
    // Any press on the page or its choices hides the cue that keyPressed showed.
    FocusCue::hide (*this);
}
