// Measures what the user waits for: the install and uninstall passes (the window is
// frozen while they run), start-up and painting, against the standard extractors and
// the machine's floor for the same work. Prints a table; asserts nothing.
#include "install/archive/ContentDigest.h"
#include "install/archive/EntryInflater.h"
#include "install/archive/Sha256.h"
#include "install/archive/ZipCentralDirectory.h"
#include "install/item/InstalledState.h"
#include "install/model/FormatFacts.h"
#include "install/pass/InstallPass.h"
#include "resources/CarriedArchives.h"
#include "BinaryData.h"
#include "main_screen/MainComponent.h"
#include "panels/panel_success.h"
#include "theme/CustomLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{
// Number of measured runs of each kind. With nine sorted times, figureOf takes index 9 / 2 = 4,
// the fifth, as the median, so no two values are averaged.
constexpr int runs = 9;

// Median, minimum and maximum of a set of times, in milliseconds wherever this file builds one.
struct Figure
{
    double median, min, max;
};

// One embedded archive: its bytes, its byte count, and the file name under which the extractors
// find the same archive in the folder of generated archives.
struct Archive
{
    const char* data;
    int size;
    const char* name;
};

// The three archives every inflate, hash, write and extractor run goes through, in this order.
const Archive archives[] { { BinaryData::vst3_zip, BinaryData::vst3_zipSize, "vst3.zip" },
                           { BinaryData::clap_zip, BinaryData::clap_zipSize, "clap.zip" },
                           { BinaryData::aax_zip, BinaryData::aax_zipSize, "aax.zip" } };

// User and system time of every thread of this process, ended threads included.
double cpuMilliseconds()
{
    // getrusage with RUSAGE_SELF sums the whole process. A multithreaded pass can therefore show
    // more CPU time than wall time.
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    // Seconds and microseconds to milliseconds: 1 s and 500000 us give 1000 + 500 = 1500 ms.
    const auto ms = [] (const timeval& t) { return (double) t.tv_sec * 1000.0 + (double) t.tv_usec / 1000.0; };
    return ms (usage.ru_utime) + ms (usage.ru_stime);
}

// The same runs seen two ways: elapsed wall-clock time and CPU time of the process.
struct Timing
{
    Figure wall, cpu;
};

// Takes the times by value, so sorting leaves the caller's vector as it was. The vector must not
// be empty; measureInTurns always passes runs = 9 values.
Figure figureOf (std::vector<double> times)
{
    std::sort (times.begin(), times.end());
    return { times[times.size() / 2], times.front(), times.back() };
}

// One kind of run: prepare runs before each measured run and is not timed.
struct Run
{
    // Both are called once per run, prepare first. Only the call to work falls between the two
    // clock readings.
    std::function<void()> prepare, work;
};

// A warm-up of each kind, then the median, minimum and maximum of repeated runs of
// each, in wall-clock and in CPU time. The kinds take turns, one run of each per
// round, so that a machine whose speed drifts (a shared virtual machine's does) slows
// them alike and their ratios hold.
std::vector<Timing> measureInTurns (const std::vector<Run>& kinds)
{
    // Warm-up round: each kind runs once and nothing is recorded, so first-touch costs such as
    // cold caches stay out of the figures.
    for (const auto& kind : kinds)
    {
        kind.prepare();
        kind.work();
    }

    std::vector<std::vector<double>> wall (kinds.size()), cpu (kinds.size());

    for (int i = 0; i < runs; ++i)
    {
        for (size_t k = 0; k < kinds.size(); ++k)
        {
            // Preparation runs before either clock is read, so its deletions and syncs cost
            // nothing in the figure.
            kinds[k].prepare();
            const auto startCpu = cpuMilliseconds();
            const auto start = juce::Time::getHighResolutionTicks();
            kinds[k].work();
            // Tick difference converted to seconds, then times 1000 for milliseconds, matching the
            // CPU figure.
            wall[k].push_back (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start)
                               * 1000.0);
            cpu[k].push_back (cpuMilliseconds() - startCpu);
        }
    }

    // One Timing per kind, in the order the kinds were passed, so callers index the result by
    // position.
    std::vector<Timing> timings;

    for (size_t k = 0; k < kinds.size(); ++k)
        timings.push_back ({ figureOf (wall[k]), figureOf (cpu[k]) });

    return timings;
}

// A single kind measured alone, with no turns, and only its wall-clock figure is kept.
Figure measure (const std::function<void()>& prepare, const std::function<void()>& work)
{
    return measureInTurns ({ { prepare, work } })[0].wall;
}

// So that no run pays for the writeback of the one before.
void settle()
{
    // sync() asks the kernel to write all dirty buffers out, so data from the previous run is not
    // flushed during the next timed one.
    sync();
}

void shell (const juce::String& command)
{
    // The command runs through the shell. A non-zero status is only reported, and the benchmark
    // carries on.
    if (std::system (command.toRawUTF8()) != 0)
        std::cerr << "command failed: " << command << std::endl;
}

juce::String quoted (const juce::File& f)
{
    // Single-quoted so that paths with spaces reach the shell as one word.
    return f.getFullPathName().quoted ('\'');
}

struct Scratch
{
    // getNonexistentChildFile picks a pm-bench name not already present under base, so a leftover
    // folder is never reused. The destructor removes the folder with everything in it.
    explicit Scratch (const juce::File& base) : folder (base.getNonexistentChildFile ("pm-bench", {}, false))
    {
        folder.createDirectory();
    }

    ~Scratch() { folder.deleteRecursively(); }

    void empty() const
    {
        folder.deleteRecursively();
        folder.createDirectory();
    }

    juce::File folder;
};

// Inflates every file entry of the archives into memory on one core, with the library
// the installer uses at the moment, checking each CRC. Unless the content is kept, it
// all goes into one block touched beforehand, so that the figure is the library's and
// not the page faults of fresh memory.
std::vector<std::vector<std::pair<juce::String, juce::MemoryBlock>>> inflateAll (bool keep = true)
{
    // Static, so the 32 MiB block is allocated and zero-filled once, and its pages are already
    // touched on every later call. An entry larger than this block is reported as a failure even
    // when keep is true.
    static juce::MemoryBlock reused (32 << 20, true);
    std::vector<std::vector<std::pair<juce::String, juce::MemoryBlock>>> result;

    for (const auto& archive : archives)
    {
        auto& files = result.emplace_back();
        // Names and uncompressed sizes come from juce::ZipFile; offsets, compressed sizes, methods
        // and CRCs come from ZipCentralDirectory. Entry index n is taken to be the same entry in
        // both.
        juce::ZipFile zip (new juce::MemoryInputStream (archive.data, (size_t) archive.size, false), true);
        const auto located = ZipCentralDirectory::read (archive.data, (size_t) archive.size);

        for (size_t index = 0; index < located.size(); ++index)
        {
            const auto& where = located[index];
            const auto* entry = zip.getEntry ((int) index);
            const auto size = (size_t) entry->uncompressedSize;
            // When kept, the block is at least one byte even for an empty entry. When not kept, a
            // one-byte block only holds the entry's place.
            juce::MemoryBlock out (keep ? juce::jmax ((size_t) 1, size) : 1);
            EntryInflater content (archive.data + where.dataOffset, where.compressedSize, where.method, false);
            const auto into = keep ? out.getData() : reused.getData();

            // Any mismatch (entry too large, short read, or CRC different from the directory's) is
            // printed and the loop goes on.
            if (size > reused.getSize() || content.read (into, (int) size) != (int) size || content.crc() != where.crc)
                std::cerr << "the benchmark's own inflating failed" << std::endl;

            // Not-kept entries end up with an empty block, so the result then carries names only.
            out.setSize (keep ? size : 0);
            // Backslash separators become '/', so writeAll's getChildFile builds real subfolders
            // from them.
            files.emplace_back (entry->filename.replaceCharacter ('\\', '/'), std::move (out));
        }
    }

    return result;
}

// The SHA-256 of every block of the inflated files, all blocks on every core at once:
// the least a verification of an intact install can cost, reading nothing.
void hashAll (const std::vector<std::vector<std::pair<juce::String, juce::MemoryBlock>>>& inflated)
{
    // Each file is split into pieces of ContentDigest::blockSize; the last piece holds the
    // remainder. A file of two and a half blocks gives two full pieces and one half piece. An
    // empty file gives none.
    std::vector<std::pair<const char*, size_t>> blocks;

    for (const auto& files : inflated)
        for (const auto& [name, content] : files)
            for (size_t start = 0; start < content.getSize(); start += ContentDigest::blockSize)
                blocks.emplace_back (static_cast<const char*> (content.getData()) + start,
                                     std::min (ContentDigest::blockSize, content.getSize() - start));

    // Each piece is hashed by index on whatever core takes it. The second callback argument is not
    // used here.
    ContentDigest::onEveryCore (blocks.size(),
                                [&] (size_t block, size_t)
                                {
                                    // An empty digest string is taken as a failed hash.
                                    if (Sha256::of (blocks[block].first, blocks[block].second).isEmpty())
                                        std::cerr << "the benchmark's own hashing failed" << std::endl;
                                });
}

// Recreates the inflated tree under folder with plain POSIX open and write, with no fsync. It is
// the write half of the floor for the install pass.
void writeAll (const std::vector<std::vector<std::pair<juce::String, juce::MemoryBlock>>>& inflated,
               const juce::File& folder)
{
    for (const auto& files : inflated)
    {
        for (const auto& [name, content] : files)
        {
            const auto file = folder.getChildFile (name);

            // Entries whose name ends in '/' are directories in the archive: they are created and
            // carry no content.
            if (name.endsWithChar ('/'))
            {
                file.createDirectory();
                continue;
            }

            // Parents are created first, because an archive need not list a file's folder before
            // the file.
            file.getParentDirectory().createDirectory();
            const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The whole content goes in one write call. Its return value is ignored.
            juce::ignoreUnused (::write (fd, content.getData(), content.getSize()));
            ::close (fd);
        }
    }
}

// A 52-character label followed by median, minimum and maximum, each with one decimal,
// right-aligned in 9 columns. For example, 12.34 prints as "     12.3".
juce::String row (const juce::String& what, const Figure& f)
{
    return what.paddedRight (' ', 52) + juce::String (f.median, 1).paddedLeft (' ', 9)
         + juce::String (f.min, 1).paddedLeft (' ', 9) + juce::String (f.max, 1).paddedLeft (' ', 9);
}

juce::String ratio (const juce::String& what, double value, double target)
{
    return what.paddedRight (' ', 52) + juce::String (value, 2).paddedLeft (' ', 9)
         + "   target <= " + juce::String (target, 2) + (value <= target ? "  holds" : "  MISSED");
}

// A figure for a pass that failed would be worthless, so a failed pass ends the run.
void installPass (MainComponent& screen, bool uninstall)
{
    // Selects every format. shiftDown chooses between uninstall (true) and install (false). The
    // result panel is read right after the call returns, so the pass is treated as finished by
    // then.
    screen.selected.fill (true);
    screen.shiftDown = uninstall;
    screen.runInstallOrUninstall();

    if (screen.resultPanel == nullptr || ! screen.resultPanel->success)
    {
        std::cerr << (uninstall ? "an uninstall" : "an install") << " pass failed" << std::endl;
        std::exit (1);
    }
}

// A figure of this process's /proc status: VmRSS is the resident size now, VmHWM its peak.
juce::int64 statusKilobytes (const juce::String& field)
{
    juce::int64 kb = 0;
    const auto status = juce::File ("/proc/self/status").loadFileAsString();

    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.startsWith (field))
            kb = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return kb;
}

// The memory figure is taken in a child process that does nothing but one install.
int oneInstall (const juce::File& base)
{
    // Uses the appdata and plugins folders under base; the parent creates appdata before starting
    // this child.
    MainComponent screen (base.getChildFile ("appdata"), base.getChildFile ("plugins"));
    std::cout << "rest " << statusKilobytes ("VmRSS:") << std::endl;
    installPass (screen, false);
    std::cout << "peak " << statusKilobytes ("VmHWM:") << std::endl;
    // Exit status 0 only if the formats at indexes 0 and 2 report installed after the pass.
    return screen.isFormatInstalled (0) && screen.isFormatInstalled (2) ? 0 : 1;
}

// Runs every install-related measurement in a scratch folder under base, so the file system under
// test is the one base lives on. Rows go into table and ratios into ratios.
void measureLocation (const juce::String& label, const juce::File& base, juce::StringArray& table,
                      juce::StringArray& ratios, const juce::File& generated)
{
    Scratch scratch (base);
    const auto plugins = scratch.folder.getChildFile ("plugins");
    const auto appData = scratch.folder.getChildFile ("appdata");

    auto makeScreen = [&] { return std::make_unique<MainComponent> (appData, plugins); };
    appData.createDirectory();
    auto screen = makeScreen();

    // Run before each timed install, so every install starts from an empty plugins folder and has
    // all of its items to write.
    const auto emptyPlugins = [&]
    {
        plugins.deleteRecursively();
        settle();
    };
    const auto installing = [&] (bool zlib)
    {
        // The ZlibForced guard is built from the flag and lives only for the duration of the pass,
        // so the two installing kinds differ only in that flag.
        return Run { emptyPlugins, [&screen, zlib]
                     {
                         const EntryInflater::ZlibForced forced (zlib);
                         installPass (*screen, false);
                     } };
    };
    // Each uninstall runs over a fresh full install made, and synced, in the untimed step.
    const auto uninstall = measure (
        [&]
        {
            installPass (*screen, false);
            settle();
        },
        [&] { installPass (*screen, true); });

    const auto target = scratch.folder.getChildFile ("tool");
    // Each run extracts all three generated archives into a new, empty tool folder. The
    // extractor's output and exit status are swallowed by ">/dev/null 2>&1; true". The afterwards
    // command then runs in that folder: "true" does nothing, and "sync -f ." flushes the file
    // system the folder is on.
    const auto withTool = [&] (const juce::String& tool, const juce::String& afterwards = "true")
    {
        return Run { [&]
                     {
                         target.deleteRecursively();
                         target.createDirectory();
                         settle();
                     },
                     [&, tool, afterwards]
                     {
                         for (const auto& archive : archives)
                             shell ("cd " + quoted (target) + " && " + tool + " "
                                    + quoted (generated.getChildFile (archive.name)) + " >/dev/null 2>&1; true");

                         shell ("cd " + quoted (target) + " && " + afterwards);
                     } };
    };

    // Over an intact install: verifying it, and an install that finds nothing to do.
    const auto pass = [&]
    {
        // A new InstallPass on every call, built from the screen's settings folder, product name
        // and format folders.
        return InstallPass (screen->settingsFolder, screen->productName, { screen->formatFolders },
                            CarriedArchives::all());
    };
    const auto allIntact = [&]
    {
        // Verifies all three formats. The result is true only if every report's verdict is intact.
        const auto reports = pass().verify ({ true, true, true });
        return std::all_of (reports.begin(), reports.end(),
                            [] (const auto& r) { return r.verdict == ItemVerifier::Verdict::intact; });
    };
    // Preparation reinstalls only when something is not intact; that check itself runs allIntact,
    // untimed. A timed run that fails ends the program, because its figure would mean nothing.
    const auto overIntact = [&] (std::function<bool()> work)
    {
        return Run { [&]
                     {
                         if (! allIntact())
                             installPass (*screen, false);

                         settle();
                     },
                     [work]
                     {
                         if (! work())
                         {
                             std::cerr << "an item over an intact install was not found intact" << std::endl;
                             std::exit (1);
                         }
                     } };
    };
    const auto verifying = overIntact (allIntact);
    const auto unchanged = overIntact (
        [&]
        {
            // An install pass in install mode over the intact items. It succeeds only if every
            // outcome is unchanged, meaning nothing was rewritten.
            const auto result = pass().run ({ true, true, true }, InstallPass::Mode::install, false);
            return std::all_of (result.outcomes.begin(), result.outcomes.end(),
                                [] (auto o) { return o == InstallPass::Outcome::unchanged; });
        });

    // The passes and the extractors they are held against, in turns. The installer's
    // files are on disk when it reports success; sync -f makes the extractor's so too.
    const auto timings =
        measureInTurns ({ installing (false), installing (true), withTool ("bsdtar -xf"),
                          withTool ("bsdtar -xf", "sync -f ."), withTool ("unzip -qo"), verifying, unchanged });
    // Indexes follow the order of the kinds in the list above.
    const auto& install = timings[0];
    const auto& installZlib = timings[1];
    const auto bsdtar = timings[2].wall, bsdtarDurable = timings[3].wall, unzip = timings[4].wall;
    const auto verify = timings[5].wall, installUnchanged = timings[6].wall;

    // The baseline for uninstall: the same three installed items removed by one rm -rf. The item
    // names are written out here and must match what the install pass creates.
    const auto removeTree = measure (
        [&]
        {
            installPass (*screen, false);
            settle();
        },
        [&]
        {
            // The items are looked up in FormatFacts' default folders under plugins.
            const auto folders = FormatFacts::defaultFolders (plugins);
            shell ("rm -rf " + quoted (folders[Format::VST3].getChildFile ("Glass Tundra Lights.vst3")) + " "
                   + quoted (folders[Format::CLAP].getChildFile ("Glass Tundra Lights.clap")) + " "
                   + quoted (folders[Format::AAX].getChildFile ("Glass Tundra Lights.aaxplugin")));
        });

    // Inflating into the reused block, once with the installer's current library and once with a
    // default-constructed ZlibForced guard in scope.
    const auto inflateOnly = measure ([] {}, [] { inflateAll (false); });
    const auto inflateZlib = measure ([] {},
                                      []
                                      {
                                          const EntryInflater::ZlibForced forced;
                                          inflateAll (false);
                                      });
    // Kept content, inflated once and outside any timing, feeds the hash and write floors.
    const auto inflated = inflateAll();
    const auto hashOnly = measure ([] {}, [&] { hashAll (inflated); });
    const auto writeOnly = measure (
        [&]
        {
            target.deleteRecursively();
            target.createDirectory();
            settle();
        },
        [&] { writeAll (inflated, target); });
    // The sum of the inflate and write figures, field by field. The minimum is therefore the sum
    // of two minimums, not the minimum of any single run.
    const Figure floor { inflateOnly.median + writeOnly.median, inflateOnly.min + writeOnly.min,
                         inflateOnly.max + writeOnly.max };
    // Labels the floor rows with the inflate library that EntryInflater reports.
    const auto library = EntryInflater::library() == EntryInflater::Library::isal ? juce::String ("ISA-L") : "zlib";

    table.add (row ("install pass, 3 formats (" + label + ")", install.wall));
    table.add (row ("  CPU time, user + system", install.cpu));
    table.add (row ("install pass with zlib (" + label + ")", installZlib.wall));
    table.add (row ("  CPU time, user + system", installZlib.cpu));
    table.add (row ("bsdtar -xf, 3 archives (" + label + ")", bsdtar));
    table.add (row ("bsdtar -xf, then sync -f (" + label + ")", bsdtarDurable));
    table.add (row ("unzip -q, 3 archives (" + label + ")", unzip));
    table.add (row ("floor: " + library + " inflate in memory, one core", inflateOnly));
    table.add (row ("floor: zlib inflate in memory, one core", inflateZlib));
    table.add (row ("floor: write the same bytes (" + label + ")", writeOnly));
    table.add (row ("floor: " + library + " inflate + write (" + label + ")", floor));
    table.add (row ("floor: SHA-256 of the same bytes in memory, every core", hashOnly));
    table.add (row ("verify, 3 formats intact (" + label + ")", verify));
    table.add (row ("install pass, 3 formats unchanged (" + label + ")", installUnchanged));
    table.add (row ("uninstall pass, 3 formats (" + label + ")", uninstall));
    table.add (row ("rm -rf of the 3 items (" + label + ")", removeTree));

    // Targets: below 0.35 of bsdtar without durability, and no slower than bsdtar followed by
    // sync. Install CPU time should be at most 0.6 of the CPU time with the zlib guard. Against
    // the floor, up to 1.15 is allowed.
    ratios.add (ratio ("install / bsdtar (" + label + ")", install.wall.median / bsdtar.median, 0.35));
    ratios.add (ratio ("install / (bsdtar + sync) (" + label + ")", install.wall.median / bsdtarDurable.median, 1.0));
    ratios.add (
        ratio ("install CPU / zlib install CPU (" + label + ")", install.cpu.median / installZlib.cpu.median, 0.6));
    ratios.add (ratio ("install / unzip (" + label + ")", install.wall.median / unzip.median, 1.0));
    ratios.add (ratio ("install / floor (" + label + ")", install.wall.median / floor.median, 1.15));
    ratios.add (ratio ("uninstall / rm -rf (" + label + ")", uninstall.median / removeTree.median, 1.1));
    ratios.add (ratio ("verify / install (" + label + ")", verify.median / install.wall.median, 0.2));
    ratios.add (
        ratio ("unchanged install / install (" + label + ")", installUnchanged.median / install.wall.median, 0.2));
}
}  // namespace

int main (int argc, char* argv[])
{
    // JUCE's GUI subsystem must be running before any component is built, including in the child
    // process.
    const juce::ScopedJuceInitialiser_GUI framework;

    // The screens are painted in the look and typeface the application sets for them.
    CustomLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // Declared after lookAndFeel, so it is destroyed first and the default is cleared before the
    // object it points to goes away.
    const juce::ScopeGuard resetLook { [] { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); } };

    // The child mode that main starts further down to take the memory figure.
    if (argc == 3 && juce::String (argv[1]) == "--one-install")
        return oneInstall (juce::File (argv[2]));

    // Any other call needs both folders. Exit status 2 means usage was wrong.
    if (argc < 3)
    {
        std::cerr << "usage: Benchmark <folder of generated archives> <folder on disk>" << std::endl;
        return 2;
    }

    const juce::File generated (argv[1]);
    const juce::File onDisk (argv[2]);
    juce::StringArray table, ratios;

    table.add (juce::String ("what (milliseconds)").paddedRight (' ', 52) + "   median      min      max");
    // Each location adds its own block of rows and ratios: tmpfs first, then the given disk
    // folder.
    measureLocation ("/dev/shm", juce::File ("/dev/shm"), table, ratios, generated);
    measureLocation ("disk", onDisk, table, ratios, generated);

    {
        Scratch scratch (juce::File ("/dev/shm"));
        const auto appData = scratch.folder.getChildFile ("appdata");
        const auto plugins = scratch.folder.getChildFile ("plugins");
        appData.createDirectory();

        std::unique_ptr<MainComponent> screen;
        // Each preparation destroys the previous screen, untimed, so every timed run builds a
        // screen from scratch. After this, screen holds the last one built.
        const auto construct =
            measure ([&] { screen = nullptr; }, [&] { screen = std::make_unique<MainComponent> (appData, plugins); });
        table.add (row ("construct the main component", construct));
        ratios.add (ratio ("construct the main component (ms)", construct.median, 30.0));

        // The painting below then shows every format installed.
        installPass (*screen, false);

        // Widths with their paint limits in milliseconds. The 1000 px paint is printed in the
        // table but gets no ratio.
        for (const auto& [width, limit] :
             { std::pair { 600, 3.0 }, std::pair { 1000, 25.0 }, std::pair { 2000, 25.0 } })
        {
            screen->setSize (width, width);
            // A cleared ARGB software image per width, painted over by every run at that width.
            juce::Image image (juce::Image::ARGB, width, width, true, juce::SoftwareImageType());
            const auto paint = measure ([] {},
                                        [&]
                                        {
                                            juce::Graphics g (image);
                                            // Paints the screen and all its children into the
                                            // image, ignoring the component's alpha level.
                                            screen->paintEntireComponent (g, true);
                                        });
            table.add (row ("paint the main screen at " + juce::String (width) + " px, all installed", paint));

            if (width != 1000)
                ratios.add (ratio ("paint at " + juce::String (width) + " px (ms)", paint.median, limit));
        }

        // What a paint asks the disk: one existence test per format, one version read per
        // installed format. A thousand paints' worth, so the figure reads in microseconds.
        const InstalledState state (screen->productName, { screen->formatFolders });
        // Three stateOf calls per paint, a thousand times over. So the millisecond total equals
        // microseconds per paint: 2.5 ms in total means 2.5 us for one paint.
        const auto questions = measure ([] {},
                                        [&]
                                        {
                                            for (int paint = 0; paint < 1000; ++paint)
                                                for (int index = 0; index < 3; ++index)
                                                    state.stateOf (formatAt (index));
                                        });
        table.add (row ("disk questions of one paint, all installed (us)", questions));
    }

    {
        Scratch scratch (juce::File ("/dev/shm"));
        scratch.folder.getChildFile ("appdata").createDirectory();
        // The benchmark relaunches its own executable, so that the child's peak resident size
        // reflects one install and none of this process's earlier work. The child's output goes to
        // memory.txt.
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        const auto output = scratch.folder.getChildFile ("memory.txt");
        shell (quoted (self) + " --one-install " + quoted (scratch.folder) + " > " + quoted (output));

        const auto figures = juce::StringArray::fromLines (output.loadFileAsString());
        // Finds the "rest" or "peak" line and turns its kilobytes into MiB: 204800 gives 200.0. A
        // missing line gives 0.
        const auto megabytes = [&figures] (const juce::String& name)
        {
            for (const auto& line : figures)
                if (line.startsWith (name + " "))
                    return (double) line.fromFirstOccurrenceOf (" ", false, false).getLargeIntValue() / 1024.0;

            return 0.0;
        };
        const auto restMb = megabytes ("rest");
        const auto peakMb = megabytes ("peak");
        const auto largestArchiveMb = (double) BinaryData::vst3_zipSize / (1024.0 * 1024.0);

        table.add (juce::String ("resident at rest, before the install (MB)").paddedRight (' ', 52)
                   + juce::String (restMb, 1).paddedLeft (' ', 9));
        table.add (juce::String ("peak resident during one full install (MB)").paddedRight (' ', 52)
                   + juce::String (peakMb, 1).paddedLeft (' ', 9));
        // The peak should stay within the resting size plus twice the size of the vst3 archive.
        ratios.add (ratio ("peak / (rest + 2 x largest archive)", peakMb / (restMb + 2.0 * largestArchiveMb), 1.0));
    }

    // The table first, then a blank line, then the ratios, all on standard output.
    std::cout << table.joinIntoString ("\n") << "\n\n" << ratios.joinIntoString ("\n") << std::endl;
    return 0;
}
