#include "helpers/TestInstaller.h"

#include <catch2/catch_test_macros.hpp>

TEST_CASE ("The window's log of its passes begins again once it is past 1 MiB", "[log]")
{
    TestInstaller installer;
    const auto logs = installer.scratch / "logs";
    installer.screen = std::make_unique<MainComponent> (
        InstallScope::machine (installer.scratch.applicationData(), installer.scratch.pluginBase())
            .withLogFolder (logs));

    const auto log = logs.getChildFile ("plugin-manager.log");
    const auto earlier = log.getSiblingFile ("plugin-manager.log.1");
    const auto oneMebibyte = 1024 * 1024;
    REQUIRE (ScratchFolder::write (log, juce::String::repeatedString ("x", oneMebibyte)));

    // At 1 MiB the log is not past its limit: the pass is appended.
    REQUIRE (installer.pass ({ 1 }));
    CHECK_FALSE (earlier.exists());
    const auto firstPass = log.loadFileAsString().substring (oneMebibyte);
    CHECK (firstPass.contains (" install CLAP "));

    // Past it, the log becomes the one before, and the next pass begins a new one.
    REQUIRE (installer.pass ({ 1 }));
    CHECK (earlier.getSize() == oneMebibyte + (juce::int64) firstPass.getNumBytesAsUTF8());
    CHECK (earlier.loadFileAsString().endsWith (firstPass));
    CHECK (log.loadFileAsString().contains (" install CLAP "));
    CHECK (log.getSize() < 1024);
}
