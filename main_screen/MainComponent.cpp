/*
 * Ties the installer window to the installation code. The constructors pick an install scope, read
 * the folders in force, clear what earlier passes left, then build the buttons, hint line and
 * keyboard access before sizing the window. Format buttons toggle the selected array; INSTALL runs
 * one pass over it, installing or, with Shift held, uninstalling, logs an ActionReport and shows a
 * result panel that fades out. The hint line shows the last failure's reasons or help for the
 * button under the pointer or keyboard focus.
 */
#include "MainComponent.h"

#include "KeyboardAccess.h"

#include "BinaryData.h"
#include "InstallerIdentity.h"
#include "install/pass/ActionReport.h"
#include "install/pass/InstallPass.h"
#include "install/fs/LogFile.h"
#include "resources/CarriedArchives.h"
#include "panels/EulaText.h"
#include "panels/panel_eula.h"
#include "panels/panel_success.h"
#include "panels/panel_support.h"
#include "theme/Artwork.h"
#include "theme/Palette.h"

#if JUCE_WINDOWS
# include "platform/windows/WindowsPlatform.h"
#endif

const juce::StringArray extraNames { "EULA", "MANUAL", "WEBSITE", "SUPPORT" };

MainComponent::MainComponent() : MainComponent (InstallScope::thisMachine())
{
}

// Lets a caller give the application data and plug-in base folders of a machine-wide scope
// directly.
MainComponent::MainComponent (const juce::File& applicationData, const juce::File& pluginFolderBase)
    : MainComponent (InstallScope::machine (applicationData, pluginFolderBase))
{
}

MainComponent::MainComponent (const InstallScope& installScope)
    : scope (installScope)
{
    // A starting value until resized() sets it to one percent of the width.
    unit = 9.0f;
    shiftDown = false;

    formatIcons[0] = Artwork::charcoalIcon (BinaryData::icon_vst3_svg, BinaryData::icon_vst3_svgSize);
    formatIcons[1] = Artwork::charcoalIcon (BinaryData::icon_clap_svg, BinaryData::icon_clap_svgSize);
    formatIcons[2] = Artwork::charcoalIcon (BinaryData::icon_aax_svg, BinaryData::icon_aax_svgSize);
    extraIcons[0] = Artwork::charcoalIcon (BinaryData::icon_eula_svg, BinaryData::icon_eula_svgSize);
    extraIcons[1] = Artwork::charcoalIcon (BinaryData::icon_manual_svg, BinaryData::icon_manual_svgSize);
    extraIcons[2] = Artwork::charcoalIcon (BinaryData::icon_web_svg, BinaryData::icon_web_svgSize);
    extraIcons[3] = Artwork::charcoalIcon (BinaryData::icon_help_svg, BinaryData::icon_help_svgSize);
    extraIcons[4] = Artwork::charcoalIcon (BinaryData::icon_install_svg, BinaryData::icon_install_svgSize);

    platformSuffix = " for Windows";

    // The scope's defaults stand first; loadOrCreateSettings below replaces them with the folders
    // in force.
    formatFolders = scope.defaultFolders().inFormatOrder();

    // Only the first underscore becomes a space: "A_B_C" is shown as "A B_C".
    productName = carriedProductName.replaceFirstOccurrenceOf ("_", " ");
    productVersion = carriedProductVersion;

    productPageUrl = juce::URL ("https://tovindrift.com/collections/software/products/td054-glass-tundra-lights");
    manualUrl = juce::URL ("https://docs.tovindrift.com/manuals/Glass_Tundra_Lights_Manual.pdf");

    // Settings are loaded before the leftovers are removed, because that pass is built from
    // settingsFolder, productName and the loaded formatFolders.
    loadOrCreateSettings();
    removeInstallLeftovers();

    for (size_t slot = 0; slot < extraButtons.size(); ++slot)
        extraButtons[slot] = makeButton (extraNames[(int) slot]);

    for (int index = 0; index < 3; ++index)
    {
        // A format starts selected when it is already installed in the folder in force, so a plain
        // INSTALL updates what is there.
        selected[(size_t) index] = isFormatInstalled (index);
        formatButtons[(size_t) index] = makeButton (formatNames[index]);
    }

    installButton = makeButton ("INSTALL");
    selectAllButton = makeButton ("SELECT_ALL");

    hintLabel = std::make_unique<juce::Label>();
    addAndMakeVisible (*hintLabel);
    hintLabel->setJustificationType (juce::Justification::centred);
    hintLabel->setColour (juce::Label::textColourId, paletteWarmGrey.withAlpha (0.5f));
    hintLabel->setText (installerVersion, juce::dontSendNotification);

    keyboardAccess = std::make_unique<KeyboardAccess> (*this);

    // setSize triggers resized(), which lays out every button and the hint line, so it has to come
    // after they are made.
    setSize (600, 600);
}

MainComponent::~MainComponent()
{
#if JUCE_WINDOWS
    // A leftover of older installers in the user's own temporary folder. On other
    // systems that folder is shared by every user and this program runs as root,
    // so a file of that name there is not ours to remove.
    WindowsPlatform::removeTemporaryScript();
#endif
}

//==============================================================================
// The window's side of the installation subsystem, which knows nothing of the window.
void MainComponent::loadOrCreateSettings()
{
    // Kept for every later pass and for the support panel.
    settingsFolder = scope.settingsFolder();
    const auto found = scope.folders (true);
    formatFolders = found.inFormatOrder();
    // Kept so that foldersInForce() can rebuild the same FoldersInForce for each report.
    noFolderReasons = found.whyNone;
    settingsWarnings = found.warnings;
}

void MainComponent::removeInstallLeftovers() const
{
    InstallPass (settingsFolder, productName, { formatFolders }, CarriedArchives::all()).removeLeftovers();
}

void MainComponent::runInstallOrUninstall()
{
    const InstallPass pass (settingsFolder, productName, { formatFolders }, CarriedArchives::all());
    // Shift as last tracked by modifierKeysChanged turns the pass into an uninstall.
    const auto mode = shiftDown ? InstallPass::Mode::uninstall : InstallPass::Mode::install;
    // A copy taken before the selection is cleared below, so the report describes what was asked
    // for.
    const auto wanted = selected;
    const auto result = pass.run ({ wanted }, mode);

    // A format whose pass did anything is deselected; a skipped one stays selected for the next
    // click.
    for (auto format : allFormats)
        if (result.outcomes[format] != InstallPass::Outcome::skipped)
            selected[(size_t) indexOf (format)] = false;

    const auto report = ActionReport::ofPass (scope, foldersInForce(), installedState(), mode, { wanted }, result);
    appendToLog (report);

    juce::StringArray reasons;

    // A busy result gives one reason for the whole pass instead of one per format.
    if (result.busy)
        reasons.add ("another install or uninstall is running");
    else
        for (const auto& entry : report.entries)
            if (entry.failed)
                reasons.add (formatNames[indexOf (entry.format)] + ": " + ActionReport::shown (entry.reason));

    // The notice fades; the reasons stay in the help line until it explains a button again.
    failureLine = reasons.joinIntoString ("; ");
    hintLabel->setText (failureLine, juce::dontSendNotification);

    repaint();
    // Success needs at least one processed format and no failure; with nothing processed, the
    // panel reports failure with the same reasons, which may be empty.
    showResultPanel (result.processedAny() && result.allSucceeded(), failureLine);
}

// Every pass leaves its lines where the scope keeps its log; a log that cannot be written
// changes nothing of the pass.
void MainComponent::appendToLog (const ActionReport& report) const
{
    const auto lines = report.asLogLines (juce::Time::getCurrentTime());

    // An empty file means the scope keeps no log; largestLog is passed as the bound on what the
    // file keeps.
    if (scope.logFile() != juce::File() && lines.isNotEmpty())
        LogFile::appendKeepingRecent (scope.logFile(), lines, largestLog);
}

FoldersInForce MainComponent::foldersInForce() const
{
    // Rebuilt from the parts loadOrCreateSettings stored, so reports see the same folders, reasons
    // and warnings the window uses.
    return { { formatFolders }, noFolderReasons, settingsWarnings };
}

void MainComponent::showResultPanel (bool success, const juce::String& reason)
{
    // Each result replaces and destroys the previous panel.
    resultPanel = std::make_unique<panel_success>();
    addAndMakeVisible (*resultPanel);
    coverScreen (*resultPanel);
    resultPanel->success = success;
    resultPanel->reason = reason;
    resultPanel->announce();

    // Animates to the same bounds with final alpha 0 over 3000 ms through a proxy, so the panel
    // only fades where it is.
    juce::Desktop::getInstance().getAnimator().animateComponent (resultPanel.get(), getBounds(), 0.0f, 3000, true, 0.0,
                                                                 0.0);
}

InstalledState MainComponent::installedState() const
{
    // Built fresh on each call from the product name and the folders in force, so every query
    // below sees the current folders.
    return { productName, { formatFolders } };
}

juce::String MainComponent::installedFileName (int formatIndex) const
{
    return installedState().installedFileName (formatAt (formatIndex));
}

juce::File MainComponent::installTarget (int formatIndex) const
{
    return installedState().installTarget (formatAt (formatIndex));
}

bool MainComponent::isFormatInstalled (int formatIndex) const
{
    return installedState().isFormatInstalled (formatAt (formatIndex));
}

juce::String MainComponent::installedVersion (int formatIndex) const
{
    return installedState().installedVersion (formatAt (formatIndex));
}

juce::String MainComponent::statusText (int formatIndex) const
{
    // A format the scope does not offer shows noFolderStatus rather than its install state.
    return offersFormat (formatIndex) ? installedState().statusText (formatAt (formatIndex))
                                      : juce::String (noFolderStatus);
}

bool MainComponent::offersFormat (int formatIndex) const
{
    return scope.offers (formatAt (formatIndex));
}

juce::String MainComponent::scopeLine() const
{
    if (scope.isMachineWide())
        return {};

    juce::StringArray folders;

    for (int index = 0; index < 3; ++index)
    {
        if (! offersFormat (index))
            continue;

        const auto& folder = formatFolders[(size_t) index];
        // Folders under home are shown relative to it: home /home/a and folder /home/a/.vst3 give
        // ~/.vst3.
        folders.add (folder.isAChildOf (scope.home()) ? "~/" + folder.getRelativePathFrom (scope.home())
                                                      : folder.getFullPathName());
    }

    return "Just for you: " + folders.joinIntoString (", ");
}

std::unique_ptr<TransparentButton> MainComponent::makeButton (const juce::String& name)
{
    return Artwork::transparentButton (*this, *this, name, KeyboardAccess::titleFor (name));
}

//==============================================================================
void MainComponent::resized()
{
    // Every size below is in units of one percent of the width: at 600 pixels, unit is 6.
    unit = (float) getWidth() * 0.01f;

    // x arrives in pixels, because the extras row accumulates it in pixels.
    const auto place = [this] (juce::Component& child, float xPixels, float y, float w, float h)
    {
        child.setBounds (juce::roundToInt (xPixels), juce::roundToInt (y * unit), juce::roundToInt (w * unit),
                         juce::roundToInt (h * unit));
    };

    auto x = 4.0f * unit;

    for (auto& button : extraButtons)
    {
        place (*button, x, 73.5f, 10.0f, 10.0f);
        // Each extra button starts 11.5 units after the last and is 10 wide, leaving 1.5 units
        // between them; at unit 6 the x values are 24, 93, 162 and 231 pixels.
        x = 11.5f * unit + x;
    }

    place (*installButton, 86.0f * unit, 73.5f, 10.0f, 10.0f);
    place (*selectAllButton, 80.0f * unit, 22.5f, 16.0f, 4.0f);
    place (*formatButtons[0], 4.0f * unit, 30.0f, 45.0f, 10.0f);
    place (*formatButtons[1], 51.0f * unit, 30.0f, 45.0f, 10.0f);
    place (*formatButtons[2], 4.0f * unit, 42.0f, 45.0f, 10.0f);

    hintLabel->setFont (regularFont (3.0f * unit));
    place (*hintLabel, 4.0f * unit, 90.0f, 92.0f, 3.0f);

    // Open panels are laid out again so they keep covering the whole window after a resize.
    if (eulaPanel != nullptr)
        coverScreen (*eulaPanel);

    if (supportPanel != nullptr)
        coverScreen (*supportPanel);
}

juce::Font MainComponent::regularFont (float height) const
{
    return CustomLookAndFeel::legacyFont (height);
}

//==============================================================================
void MainComponent::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();

    if (name == "EULA")
    {
        openPanel (eulaPanel, std::make_unique<panel_eula> (eulaText), *button);
    }
    else if (name == "WEBSITE")
    {
        productPageUrl.launchInDefaultBrowser();
    }
    else if (name == "MANUAL")
    {
        manualUrl.launchInDefaultBrowser();
    }
    else if (name == "SUPPORT")
    {
        auto& page = openPanel (supportPanel, std::make_unique<panel_support>(), *button);
        // The support panel is told where the settings file lives and whether this install is per
        // user.
        page.settingsFolder = settingsFolder;
        page.perUser = ! scope.isMachineWide();
    }
    else if (formatNames.contains (name))
    {
        // A format the scope has no folder for cannot be chosen; its help line says why.
        if (! offersFormat (formatNames.indexOf (name)))
            return;

        auto& isSelected = selected[(size_t) formatNames.indexOf (name)];
        isSelected = ! isSelected;
        repaint();
    }
    else if (name == "INSTALL")
    {
        runInstallOrUninstall();
    }
    else if (name == "SELECT_ALL")
    {
        // Selects every offered format and deselects the rest, so a format without a folder is
        // never left selected.
        for (int index = 0; index < 3; ++index)
            selected[(size_t) index] = offersFormat (index);

        repaint();
    }
}

template <typename Panel>
Panel& MainComponent::openPanel (std::unique_ptr<Panel>& holder, std::unique_ptr<Panel> panel, juce::Button& opener)
{
    // Assigning to the holder destroys any panel it held before.
    holder = std::move (panel);
    addAndMakeVisible (*holder);
    coverScreen (*holder);
    // keyboardAccess is given the panel, its close button and the button that opened it, so every
    // Panel type used here needs a closeButton member.
    keyboardAccess->pageOpened (*holder, *holder->closeButton, opener);
    return *holder;
}

void MainComponent::buttonStateChanged (juce::Button* button)
{
    // The help line explains the button under the pointer, else the one that shows the
    // keyboard focus.
    auto* focused = keyboardAccess != nullptr ? keyboardAccess->focusedButton() : nullptr;
    auto* explained = button->isMouseOver (false) ? button : focused;

    // With nothing to explain, the line falls back to the last failure's reasons, or is empty when
    // there are none.
    if (explained == nullptr)
    {
        hintLabel->setText (failureLine, juce::dontSendNotification);
        return;
    }

    // The button that was clicked is still under the pointer: a failure's reasons stay.
    if (failureLine.isNotEmpty() && explained == installButton.get() && button == installButton.get())
        return;

    // Explaining another button ends the failure's reasons for good; an empty hint leaves the
    // label's text as it was.
    failureLine.clear();
    const auto hint = hintFor (explained->getName());

    if (hint.isNotEmpty())
        hintLabel->setText (hint, juce::dontSendNotification);
}

juce::String MainComponent::hintFor (const juce::String& name) const
{
    if (name == "EULA")
        return "Click to read End-User License Agreement";

    if (name == "MANUAL")
        return "Click to open product manual in your web browser";

    if (name == "WEBSITE")
        return "Click to open product page on the Tovin Drift website";

    if (name == "SUPPORT")
        return "Email and Discord support";

    // This test comes before the installed check, so a format without a folder gets this line
    // whatever is installed.
    if (formatNames.contains (name) && ! offersFormat (formatNames.indexOf (name)))
        return name + " has no per-user folder: install it for everyone";

    if (formatNames.contains (name))
        return isFormatInstalled (formatNames.indexOf (name)) ? "Select to update " + name + " to " + productVersion
                                                              : "Select to install " + name;

    if (name == "INSTALL")
        return juce::String ("Click to install selected. ") + "Shift-click to uninstall selected";

    return {};
}

void MainComponent::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // Keeps only the low four flag bits, the keyboard modifiers, so a change in mouse-button flags
    // alone causes no repaint.
    const auto masked = modifiers.getRawFlags() & 0xf;
    // XOR against the last masked flags gives the bits that changed: going from shift alone (1) to
    // shift and alt (5), changed is 4.
    const auto changed = masked ^ lastModifierFlags;

    if ((changed & juce::ModifierKeys::shiftModifier) != 0)
        shiftDown = modifiers.isShiftDown();

    if (changed != 0)
        repaint();

    lastModifierFlags = masked;
}

