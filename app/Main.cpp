#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CommandLine.h"
#include "app/CommandLineRunner.h"
#include "app/Elevation.h"
#include "InstallerIdentity.h"
#include "install/scope/InstallScope.h"
#include "main_screen/MainComponent.h"
#include "panels/panel_scope.h"
#include "theme/CustomLookAndFeel.h"
#include "theme/Palette.h"

#include <iostream>

#if ! JUCE_WINDOWS
# include <sys/stat.h>
#endif

#if JUCE_WINDOWS
# include "platform/windows/WindowsPlatform.h"
#endif

namespace
{
// Windows draws with the framework's default, Direct2D, wherever it can present; under Wine
// its windows stay black, and the framework's software renderer draws them instead. The
// choice outlives the re-creations of the window's peer.
void useRendererThatPresents ([[maybe_unused]] juce::Component& window)
{
#if JUCE_WINDOWS
    if (auto* peer = window.getPeer(); peer != nullptr && WindowsPlatform::runsUnderWine())
        peer->setCurrentRenderingEngine (peer->getAvailableRenderingEngines().indexOf ("Software Renderer"));
#endif
}

// Puts a window on the desktop only once it has its own size, and shows it. Made at the
// framework's default size first, the window would leave that size with the window
// system, and a late event of it (on a busy machine) would resize the window back to it.
void showOnceSized (juce::TopLevelWindow& window)
{
    window.addToDesktop();
    useRendererThatPresents (window);
    window.setVisible (true);
}

// The plug-in folders an install for this scope would fill, for the page that offers it.
juce::String offeredFolders (const InstallScope& scope)
{
    juce::StringArray folders;

    for (auto format : allFormats)
        if (scope.offers (format))
            folders.add (scope.defaultFolders()[format].getFullPathName());

    return folders.joinIntoString (", ");
}
}  // namespace

class td_installerApplication final : public juce::JUCEApplication
{
public:
    td_installerApplication() = default;

    const juce::String getApplicationName() override { return installerName; }
    const juce::String getApplicationVersion() override { return installerVersion; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // Over a remote shell there is often no display at all, or one that refuses us.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::cerr << "td_installer: no usable display (DISPLAY is unset or refuses the connection), so the "
                         "window cannot open; to work without one, see td_installer --help."
                      << std::endl;
            setApplicationReturnValue (CommandLine::usageError);
            quit();
            return;
        }

        // Every window and page draws in the product's look and its one typeface, from the
        // first: the framework keeps the face it finds for a font for the rest of the run, so
        // a page drawn before the look is set would leave the later ones in a fallback face.
        lookAndFeel = std::make_unique<CustomLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

        // Without the rights, the user chooses first: for everyone, which asks for them, or
        // for themselves alone, which needs none.
        if (! Elevation::isPrivileged())
        {
            scopeWindow =
                std::make_unique<ScopeWindow> (getApplicationName(), [this] (bool perUser) { chosen (perUser); });
            return;
        }

        mainWindow = std::make_unique<MainWindow> (getApplicationName(), new MainComponent());
    }

    void chosen (bool perUser)
    {
        if (! perUser)
        {
            handOverToElevatedCopy();
            return;
        }

        scopeWindow->setVisible (false);

        // The page that asked goes once its click has been handled.
        juce::MessageManager::callAsync ([this] { scopeWindow = nullptr; });
        mainWindow = std::make_unique<MainWindow> (getApplicationName(), new MainComponent (InstallScope::thisUser()));
    }

    // The elevated copy does the machine-wide work, and its status becomes this process's.
    // Where the rights cannot be had (no way to ask, a declined prompt, a program file others
    // could change), the choice stays open with the reason, and JUST ME still needs none.
    void handOverToElevatedCopy()
    {
        auto* window = scopeWindow.get();
        const auto relaunch =
            Elevation::relaunchElevated (window->getWindowHandle(), [window] { window->setVisible (false); });

        if (! relaunch.ran)
        {
            std::cerr << "td_installer: no administrator rights: " << relaunch.refusal
                      << "; choose JUST ME, or run td_installer as an administrator (root)." << std::endl;
            window->setVisible (true);
            window->showRefusal ("No administrator rights: " + relaunch.refusal
                                 + ". JUST ME installs into your own folders without them.");
            return;
        }

        juce::MessageManager::callAsync ([this] { scopeWindow = nullptr; });
        setApplicationReturnValue (relaunch.exitCode);
        quit();
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        scopeWindow = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        lookAndFeel = nullptr;
    }

    void anotherInstanceStarted (const juce::String&) override {}

    void systemRequestedQuit() override { quit(); }

    class MainWindow final : public juce::DocumentWindow
    {
    public:
        MainWindow (const juce::String& name, MainComponent* content)
            : DocumentWindow (name,
                              juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (
                                  juce::ResizableWindow::backgroundColourId),
                              DocumentWindow::allButtons, false)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (content, true);
#if ! (JUCE_LINUX || JUCE_BSD)
            setConstrainer (&squareContent);
#endif
            setResizable (true, true);
            getConstrainer()->setFixedAspectRatio (1.0);
            centreWithSize (getWidth(), getHeight());
            showOnceSized (*this);
        }

        void closeButtonPressed() override
        {
            JUCEApplication::getInstance()->systemRequestedQuit();
        }

        // The native title bar and borders around the content, once the window has them.
        juce::BorderSize<int> frameSize() const
        {
            if (auto* peer = getPeer())
                if (const auto frame = peer->getFrameSizeIfPresent())
                    return *frame;

            return {};
        }

#if JUCE_LINUX || JUCE_BSD
        // JUCE leaves a natively framed window fixed-size here and sets no aspect hint,
        // so the window asks the window manager for a resizable frame and squares
        // itself after every resize the window manager makes.
        int getDesktopWindowStyleFlags() const override
        {
            return DocumentWindow::getDesktopWindowStyleFlags() | juce::ComponentPeer::windowIsResizable;
        }

        void resized() override
        {
            DocumentWindow::resized();

            if (getWidth() == getHeight())
            {
                lastSide = getWidth();
                return;
            }

            // Squared once the window manager's resizes have settled: a size it passes through
            // on the way (while it maps or re-frames the window) is not one to square to.
            juce::Component::SafePointer<MainWindow> window (this);
            juce::MessageManager::callAsync (
                [window]
                {
                    if (window != nullptr)
                        window->square();
                });
        }

        void square()
        {
            if (getWidth() == getHeight())
            {
                lastSide = getWidth();
                return;
            }

            // The side the user dragged is the one that moved away from the last square;
            // a maximise or a drag past the screen's edge gets the largest square that fits.
            const auto dragged =
                std::abs (getHeight() - lastSide) > std::abs (getWidth() - lastSide) ? getHeight() : getWidth();
            const auto fitting = largestFittingSide();
            const auto side = juce::jmin (dragged, fitting);

            // The window manager reads the largest size from the window's hints, which JUCE
            // writes from the constrainer less the frame; a maximised window keeps to it.
            if (fitting != std::numeric_limits<int>::max())
                getConstrainer()->setMaximumSize (fitting + frameSize().getLeftAndRight(),
                                                  fitting + frameSize().getTopAndBottom());

            setSize (side, side);
        }

        // The side of the largest square content area whose frame fits the user area
        // (the screen less panels and docks) of the display the window is on.
        int largestFittingSide()
        {
            const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());

            // A user area smaller than the smallest window is not yet known (a window manager
            // that is starting has not yet set it): no bound then, or the window would shrink
            // to its smallest size and be held there.
            if (display == nullptr || display->userArea.getWidth() < getConstrainer()->getMinimumWidth()
                || display->userArea.getHeight() < getConstrainer()->getMinimumHeight())
                return std::numeric_limits<int>::max();

            return juce::jmax (getConstrainer()->getMinimumWidth(),
                               juce::jmin (display->userArea.getWidth() - frameSize().getLeftAndRight(),
                                           display->userArea.getHeight() - frameSize().getTopAndBottom()));
        }

    private:
        int lastSide = 600;
#else
    private:
        // Wine hands the program a resize that the window manager made as a position change,
        // which the constrainer squares, but while it handles the window manager's event it never
        // passes the squared size on to the X window: the content would stay cut off at the
        // window manager's size. Once that event is handled, the window states its bounds again,
        // which Wine then passes on. Windows itself keeps to the constrained size.
        void passOnConstrainedBounds()
        {
# if JUCE_WINDOWS
            if (! WindowsPlatform::runsUnderWine())
                return;

            juce::Component::SafePointer<MainWindow> window (this);
            juce::MessageManager::callAsync (
                [window]
                {
                    if (window != nullptr)
                        if (auto* peer = window->getPeer())
                            peer->setBounds (peer->getBounds(), peer->isFullScreen());
                });
# endif
        }

        // Here the window's own peer holds every size and move, the window manager's and the
        // user's drags included, to the constrainer, but hands it the whole window, native title
        // bar and borders included: a square there leaves the content a caption's height short.
        // This constrainer squares the content inside whatever frame the window has.
        class SquareContentConstrainer final : public juce::ComponentBoundsConstrainer
        {
        public:
            explicit SquareContentConstrainer (MainWindow& framedWindow) : window (framedWindow)
            {
                // As the framework's own window keeps its title bar reachable on screen.
                setMinimumOnscreenAmounts (0x10000, 16, 24, 16);
            }

            void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                              const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                              bool stretchingBottom, bool stretchingRight) override
            {
                const auto frame = window.frameSize();
                const auto requested = bounds;
                auto content = frame.subtractedFrom (bounds);
                ComponentBoundsConstrainer::checkBounds (content, frame.subtractedFrom (previous),
                                                         frame.subtractedFrom (limits), stretchingTop, stretchingLeft,
                                                         stretchingBottom, stretchingRight);
                bounds = frame.addedTo (content);

                if (bounds != requested)
                    window.passOnConstrainedBounds();
            }

        private:
            MainWindow& window;
        };

        SquareContentConstrainer squareContent { *this };
#endif

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

    // The choice of panel_scope, in a window of its own before the main one.
    class ScopeWindow final : public juce::DocumentWindow
    {
    public:
        ScopeWindow (const juce::String& name, std::function<void (bool)> onChoice)
            : DocumentWindow (name, paletteNearBlack, DocumentWindow::closeButton, false)
        {
            setUsingNativeTitleBar (true);
            page = new panel_scope();
            page->userPluginFolders = offeredFolders (InstallScope::thisUser());
            page->onChoice = std::move (onChoice);
            page->setSize (480, 480);
            setContentOwned (page, true);

            // The window passes the focus it is given on to the page, which takes the keys
            // from the first one, as the main screen does.
            setWantsKeyboardFocus (false);
            centreWithSize (getWidth(), getHeight());
            showOnceSized (*this);
        }

        void closeButtonPressed() override { JUCEApplication::getInstance()->systemRequestedQuit(); }

        void showRefusal (const juce::String& reason) { page->showRefusal (reason); }

        // A key that reaches the window before the framework has handed the page the focus
        // (the window manager has only just activated it) is the page's all the same.
        bool keyPressed (const juce::KeyPress& key) override
        {
            if (page->hasKeyboardFocus (true))
                return false;

            page->grabKeyboardFocus();
            return page->keyPressed (key);
        }

    private:
        panel_scope* page = nullptr;  // owned as the content

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScopeWindow)
    };

private:
    std::unique_ptr<CustomLookAndFeel> lookAndFeel;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<ScopeWindow> scopeWindow;
};

JUCE_CREATE_APPLICATION_DEFINE (td_installerApplication)

namespace
{
// With arguments the program works without a window, and needs no display.
int runCommandLine (const CommandLine& command)
{
#if JUCE_WINDOWS
    // A GUI-subsystem program has no console: borrow the caller's, so the output and
    // the exit status reach its shell.
    WindowsPlatform::attachToParentConsole();
#endif

    return CommandLineRunner::run (command, CommandLineRunner::thisProcess(), std::cout, std::cerr);
}
}  // namespace

#if JUCE_WINDOWS
JUCE_MAIN_FUNCTION
{
    const auto arguments = juce::JUCEApplicationBase::getCommandLineParameterArray();

    if (! arguments.isEmpty())
        return runCommandLine (CommandLine::parse (arguments));

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main();
}
#else
int main (int argc, char* argv[])
{
    // The program runs as root: whatever umask its caller had, the folders and files it
    // makes are never writable by anyone else, on every way of starting it.
    ::umask (022);

    if (argc > 1)
        return runCommandLine (CommandLine::parse (argc, argv));

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
#endif
