/*
 * Checks the JSON that ActionReport prints for each kind of report by parsing it back and
 * comparing the sorted keys of each entry object, plus a few value types. Status, verify and pass
 * reports share the format, path and scope keys but add different ones. The tests show which keys
 * appear only when a field is set or when verify was asked. A second case puts control characters
 * and a backslash into a path, a reason and an error message and checks how each is escaped.
 */
#include "install/pass/ActionReport.h"

#include <catch2/catch_test_macros.hpp>

// What scripts and the deployment role (deploy/ansible/…/plugin_manager_pass.py) read of
// --json: each kind of report's keys, their types, and names shown escaped.
namespace
{
// Sorts the names case-sensitively and joins them with spaces, so a check compares one string
// whatever order the keys were written in.
juce::String keysOf (const juce::var& object)
{
    juce::StringArray keys;

    for (const auto& property : object.getDynamicObject()->getProperties())
        keys.add (property.name.toString());

    keys.sort (false);
    return keys.joinIntoString (" ");
}

// The one document a report prints, with one object per entry.
juce::Array<juce::var> objectsOf (const ActionReport& report)
{
    // These REQUIREs end the test case at once unless the output is an array with one object per
    // entry, so callers may index it freely.
    const auto document = juce::JSON::parse (report.asJson());
    REQUIRE (document.isArray());
    REQUIRE (document.size() == (int) report.entries.size());
    return *document.getArray();
}

ActionReport::Entry entry (Format format, const juce::String& path)
{
    // Only format and target are filled; each test sets the other fields it needs.
    ActionReport::Entry made;
    made.format = format;
    made.target = juce::File (path);
    return made;
}
}  // namespace

TEST_CASE ("Each kind of report prints the JSON keys that scripts and the deployment role read", "[report]")
{
    ActionReport report;
    report.scope = "machine";

    SECTION ("status, and status with verify")
    {
        report.kind = ActionReport::Kind::status;
        auto installed = entry (Format::AAX, "/usr/lib/aax/Glass Tundra Lights.aaxplugin");
        installed.installed = true;
        installed.version = "1.0.12.0";
        installed.outcome = "INSTALLED";
        installed.intact = true;
        auto missing = entry (Format::VST3, "/usr/lib/vst3/Glass Tundra Lights.vst3");
        missing.reason = "/usr/lib/vst3 is read-only";
        report.entries = { installed, missing };

        auto objects = objectsOf (report);
        // The missing entry gets a reason key. Neither entry has intact yet, although
        // installed.intact is set, because verify was not asked.
        CHECK (keysOf (objects[0]) == "format installed path scope status version");
        CHECK (keysOf (objects[1]) == "format installed path reason scope status version");
        CHECK (objects[0]["format"] == "AAX");
        CHECK (objects[0]["scope"] == "machine");
        CHECK (objects[0]["installed"].isBool());
        CHECK (objects[0]["version"] == "1.0.12.0");

        // Asking for verify adds intact to every entry: a boolean where the item is installed.
        report.verifyAsked = true;
        objects = objectsOf (report);
        CHECK (keysOf (objects[0]) == "format installed intact path scope status version");
        CHECK (objects[0]["intact"].isBool());
        CHECK (objects[1]["intact"].isVoid());  // null: nothing there to compare
    }

    SECTION ("verify")
    {
        report.kind = ActionReport::Kind::verify;
        auto modified = entry (Format::CLAP, "/home/ann/.clap/Glass Tundra Lights.clap");
        modified.outcome = "modified";
        modified.intact = false;
        modified.differences = { "Glass Tundra Lights.clap: changed" };
        modified.furtherDifferences = 12;
        modified.leftAsItIs = "/home/ann/.clap/Glass Tundra Lights.clap belongs to bob";
        report.entries = { modified };

        const auto objects = objectsOf (report);
        // A verify report has verdict where the others have status or outcome. It carries the
        // differences named, the count beyond them and the note on what was left as it is.
        CHECK (keysOf (objects[0]) == "differences format further_differences intact left_as_it_is path scope verdict");
        CHECK (objects[0]["differences"].isArray());
        CHECK ((int) objects[0]["further_differences"] == 12);
        CHECK (objects[0]["left_as_it_is"].toString().contains ("belongs to bob"));
    }

    SECTION ("install and uninstall, with a warning beyond the formats")
    {
        report.kind = ActionReport::Kind::pass;
        report.scope = "user";
        report.warnings = { "the settings file cannot be read as settings" };
        auto done = entry (Format::VST3, "/home/ann/.vst3/Glass Tundra Lights.vst3");
        done.outcome = "repaired";
        done.changed = true;
        auto failed = entry (Format::CLAP, "/home/ann/.clap/Glass Tundra Lights.clap");
        failed.outcome = "failed";
        failed.failed = true;
        failed.reason = "no space left on the disk that holds /home/ann/.clap";
        report.entries = { done, failed };

        const auto objects = objectsOf (report);
        // In a pass report, changed appears on both entries although only the first sets it, and
        // reason appears only on the failed one. The run-wide warnings show up inside each entry
        // object.
        CHECK (keysOf (objects[0]) == "changed format outcome path scope warnings");
        CHECK (keysOf (objects[1]) == "changed format outcome path reason scope warnings");
        CHECK (objects[0]["changed"].isBool());
        CHECK ((bool) objects[0]["changed"]);
        CHECK (objects[0]["scope"] == "user");
        CHECK (objects[0]["warnings"].isArray());
    }

    SECTION ("a run that did nothing")
    {
        // A run that did nothing prints an error object with exactly the two keys error and
        // message.
        const auto error = juce::JSON::parse (ActionReport::errorAsJson ("busy", "another install is running"));
        CHECK (keysOf (error) == "error message");
        CHECK (error["error"] == "busy");
    }
}

TEST_CASE ("Names in a report's JSON are shown escaped, so a script reads each as its bytes", "[report]")
{
    // A line break, an escape sequence, a backslash and n, and U+009B (a terminal's CSI). A
    // reason or message holds names already shown, so only its controls are escaped there.
    const auto hostile = juce::String::fromUTF8 ("/home/ann/.vst3/a\nb\x1b[2J\\n\xc2\x9b.vst3");
    const juce::String shown = R"(/home/ann/.vst3/a\nb\x1b[2J\\n\xc2\x9b.vst3)";
    const auto controls = juce::String::fromUTF8 ("a\nb\x1b[2J\xc2\x9b");
    const juce::String controlsShown = R"(a\nb\x1b[2J\xc2\x9b)";

    ActionReport report;
    report.kind = ActionReport::Kind::pass;
    report.scope = "machine";
    auto failed = entry (Format::VST3, hostile);
    failed.outcome = "failed";
    failed.reason = controls + " is a file, not a folder";
    report.entries = { failed };

    const auto object = objectsOf (report)[0];
    // The path is escaped whole, its backslash doubled. The reason shows its controls in the same
    // escaped form, and so does an error message.
    CHECK (object["path"] == shown);
    CHECK (object["reason"] == controlsShown + " is a file, not a folder");

    const auto error = juce::JSON::parse (ActionReport::errorAsJson ("usage", "unknown option " + controls));
    CHECK (error["message"] == "unknown option " + controlsShown);
}
