// The game as a desktop application: the desktop entry and the AppStream
// file pass their validators, the icons are sharp pixel art at every size,
// and the Debian package installs a game that plays from anywhere with its
// player's folder set up from the installed data.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sdl/run_program.h"
#include "stb_image.h"

#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// The full path of a program on PATH, or empty.
std::string findProgram(const std::string& name) {
    // With PATH unset the search falls back to the two usual folders, since building a
    // stringstream from a null pointer is undefined.
    const char* path = getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        fs::path candidate = fs::path(folder) / name;
        // The folders are tried in PATH order and the first executable match wins, as in a shell.
        // An empty element, as in "/usr/bin::/bin", is passed over; a shell would take it as the
        // current folder.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    // Callers test for this empty result and skip their test or their check, so a machine without
    // an optional tool reports no failure.
    return std::string();
}

// The empty braces stand where the game's run further down passes its environment variables, so
// tools are started with none set by the test.
ProgramResult runTool(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder = "") {
    return runProgram(program, arguments, {}, folder, 120.0);
}

TEST(DesktopFiles, TheDesktopEntryValidatesAndNamesTheIcon) {
    std::string validator = findProgram("desktop-file-validate");
    if (validator.empty()) GTEST_SKIP() << "desktop-file-validate is not installed (Debian: desktop-file-utils)";
    ProgramResult result = runTool(validator, {PAIRPIX_DESKTOP_FILE});
    // The exit status means something only if the program ended by itself, so this is asserted
    // first and a failure stops the test here.
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    EXPECT_EQ(result.output + result.errors, "") << "warnings count too";
    std::string entry = readText(PAIRPIX_DESKTOP_FILE);
    // The line breaks on both sides make each search match a whole line: a longer value, or a key
    // that merely ends in "Icon", does not count. The macros are joined to their neighbours by the
    // compiler, so they must be string literals.
    EXPECT_NE(entry.find("\nIcon=" PAIRPIX_APP_ID "\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=pairpix %f\n"), std::string::npos);
    EXPECT_NE(entry.find("\nMimeType=" PAIRPIX_PACK_MIME_TYPE ";\n"), std::string::npos);
    EXPECT_NE(entry.find("\nStartupWMClass=" PAIRPIX_APP_ID "\n"), std::string::npos);
    EXPECT_NE(entry.find("\nCategories=Game;LogicGame;\n"), std::string::npos);
    // The desktop file's name must be the application id, because the AppStream file names its
    // launchable by that id with ".desktop" added.
    EXPECT_EQ(fs::path(PAIRPIX_DESKTOP_FILE).filename(), PAIRPIX_APP_ID ".desktop");
}

// The level packs' file type, put into a MIME database of its own: a file
// named *.pairpix is of that type, a kind of zip archive, with the game's
// icon.
TEST(DesktopFiles, TheFileTypeOfLevelPacksIsKnownByItsName) {
    std::string updater = findProgram("update-mime-database");
    if (updater.empty()) GTEST_SKIP() << "update-mime-database is not installed (Debian: shared-mime-info)";
    // mkdtemp writes the folder's real name over the X's, so this must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/pairpix_mime_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path mime = fs::path(pattern) / "mime";
    // update-mime-database reads its sources from the "packages" folder inside the one it is given
    // and writes the merged lists beside that folder, so the XML file has to be in place before
    // the tool runs.
    fs::create_directories(mime / "packages");
    fs::copy_file(PAIRPIX_MIME_FILE, mime / "packages" / fs::path(PAIRPIX_MIME_FILE).filename());
    ProgramResult result = runTool(updater, {mime.string()});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    // A line in globs2 starts with a weight and a colon; the search begins at the type, so the
    // weight is left open.
    EXPECT_NE(readText(mime / "globs2").find(PAIRPIX_PACK_MIME_TYPE ":*.pairpix"), std::string::npos)
        << readText(mime / "globs2");
    EXPECT_NE(readText(mime / "subclasses").find(PAIRPIX_PACK_MIME_TYPE " application/zip"), std::string::npos);
    EXPECT_NE(readText(mime / "icons").find(PAIRPIX_PACK_MIME_TYPE ":" PAIRPIX_PACK_ICON), std::string::npos);
    fs::remove_all(pattern);
}

TEST(DesktopFiles, TheAppStreamFileValidatesAndLaunchesTheDesktopEntry) {
    std::string validator = findProgram("appstreamcli");
    if (validator.empty()) GTEST_SKIP() << "appstreamcli is not installed (Debian: appstream)";
    ProgramResult result = runTool(validator, {"validate", "--no-net", "--pedantic", PAIRPIX_METAINFO_FILE});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.output << result.errors;
    // Warnings and infos are marked by these letters in the printed text, so they are looked for
    // there as well as in the exit status.
    EXPECT_EQ(result.output.find("W:"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("I:"), std::string::npos) << result.output;
    std::string metainfo = readText(PAIRPIX_METAINFO_FILE);
    EXPECT_NE(metainfo.find("<id>" PAIRPIX_APP_ID "</id>"), std::string::npos);
    EXPECT_NE(metainfo.find(">" PAIRPIX_APP_ID ".desktop</launchable>"), std::string::npos);
    // No address a reader could not follow: the game has no web site.
    EXPECT_EQ(metainfo.find("http"), std::string::npos) << metainfo;
}

// Every environment variable the program reads is in the manual page and
// in the README.
TEST(DesktopFiles, TheManualPageNamesEveryEnvironmentVariable) {
    std::string manual = readText(fs::path(PAIRPIX_SOURCE_DIR) / "packaging" / "pairpix.6");
    std::string readme = readText(fs::path(PAIRPIX_SOURCE_DIR) / "README.md");
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(readme.empty());
    std::vector<std::string> names;
    // The names are collected from the sources themselves, so a new variable is covered as soon as
    // a .cpp file under src passes it to hostEnv as a literal. A name passed in any other way is
    // not seen here.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(PAIRPIX_SOURCE_DIR) / "src")) {
        if (entry.path().extension() != ".cpp") continue;
        std::string source = readText(entry.path());
        const std::string call = "hostEnv(\"";
        for (size_t at = source.find(call); at != std::string::npos; at = source.find(call, at + 1)) {
            // For hostEnv("HOME") at position 0, the searched text is 9 characters long, so start
            // is 9; the closing quote is at 13, which gives a length of 4 and the name HOME.
            size_t start = at + call.size();
            names.push_back(source.substr(start, source.find('"', start) - start));
        }
    }
    // If the search text stopped matching the sources, the list would be empty and the loop below
    // would pass without checking anything. A variable read in two places counts twice here.
    EXPECT_GE(names.size(), 8u);
    for (const std::string& name : names) {
        // In the manual a name has to stand alone on a bold line; the line break after it keeps a
        // longer name with the same beginning from matching.
        EXPECT_NE(manual.find(".B " + name + "\n"), std::string::npos) << name << " is not in the manual page";
        bool inReadme = false;
        // The README may show a name in backquotes, as $NAME or as ${NAME}, and one of these is
        // enough.
        for (const char* before : {"`", "$", "{"}) inReadme = inReadme || readme.find(before + name) != std::string::npos;
        EXPECT_TRUE(inReadme) << name << " is not in the README";
    }
}

// The package list that `make test` installs from on a fresh machine is
// plain: every package stands under a section of one word. The script that
// reads it refuses a list that is not, naming the line.
TEST(PackageList, TheListIsPlainAndAGarbledOneIsRefused) {
    std::string script = std::string(PAIRPIX_SOURCE_DIR) + "/scripts/ensure-packages.sh";
    ProgramResult own = runTool("/bin/bash", {script, "--check"});
    ASSERT_TRUE(own.exited);
    EXPECT_EQ(own.status, 0) << own.errors;
    EXPECT_EQ(own.errors, "");

    char folder[] = "/tmp/pairpix_packages_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const struct {
        const char* text;
        // The expected message after the list's path, which is put in front when it is compared.
        const char* said;
    } garbled[] = {
        {"# header\nxvfb\n\n[build]\ncmake\n", ":2: xvfb stands before any [section]"},
        {"[build]\ncmake\n[package], also [fuzz]\nclang\n", ":3: [package], also [fuzz] is not a [section]"},
        {"[build]\ncmake make\n", ":2: cmake make is not one package name"},
    };
    std::string list = std::string(folder) + "/packages.txt";
    for (const auto& c : garbled) {
        SCOPED_TRACE(c.text);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the script reads it. Opening it also empties the file left by the previous round.
        std::ofstream(list) << c.text;
        ProgramResult checked = runTool("/bin/bash", {script, "--check", "--list", list});
        ASSERT_TRUE(checked.exited);
        EXPECT_EQ(checked.status, 1);
        EXPECT_NE(checked.errors.find(list + c.said), std::string::npos) << checked.errors;
        // The install path must refuse the list too, and before it prints anything: in the second
        // and third lists a proper [build] section comes first, yet no output may come from it.
        ProgramResult installing = runTool("/bin/bash", {script, "--dry-run", "--list", list, "build"});
        EXPECT_EQ(installing.status, 1) << "nothing is installed from a garbled list";
        EXPECT_EQ(installing.output, "");
    }
    fs::remove_all(folder);
}

// A decoded image as rows from the top, four bytes to a pixel with alpha last. It stays 0 by 0
// with no pixels when its file cannot be opened.
struct Icon {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The offset counts whole rows, then pixels, then bytes: in a 32-pixel icon (16, 16) is (16 *
    // 32 + 16) * 4 = 2112. Nothing is checked here, so callers assert the size before they ask for
    // a pixel.
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

Icon loadIcon(int size) {
    fs::path path = fs::path(PAIRPIX_ICON_DIR) / (std::to_string(size) + "x" + std::to_string(size)) / "apps" /
                    (std::string(PAIRPIX_APP_ID) + ".png");
    Icon icon;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so a palette or RGB image compares with
    // the others byte for byte. The file's own channel count is stored in channels and not used.
    uint8_t* pixels = stbi_load(path.c_str(), &icon.width, &icon.height, &channels, 4);
    if (!pixels) return icon;
    // The pixels are copied into the vector, so the decoder's buffer can be freed here and the
    // Icon owns its data.
    icon.rgba.assign(pixels, pixels + size_t(icon.width) * icon.height * 4);
    stbi_image_free(pixels);
    return icon;
}

// Every size is the 32-pixel drawing scaled by nearest neighbour: each pixel
// is one of the drawing's, with no blend at any edge.
TEST(DesktopFiles, TheIconsAreTheDrawingScaledByWholePixels) {
    Icon drawing = loadIcon(32);
    ASSERT_EQ(drawing.width, 32);
    ASSERT_EQ(drawing.height, 32);
    EXPECT_EQ(drawing.at(31, 0)[3], 0) << "the corner beside the tiles is clear";
    EXPECT_EQ(drawing.at(16, 16)[3], 255);
    for (int size : {16, 48, 64, 128, 256}) {
        Icon icon = loadIcon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        // Mismatches are counted and reported once for a size; a wrong 256-pixel icon could
        // otherwise print 65536 failures.
        int mismatches = 0;
        for (int y = 0; y < size; y++) {
            for (int x = 0; x < size; x++) {
                // Integer division picks the source pixel. At size 48, x = 0, 1, 2 gives 0, 0, 1;
                // at 16 it takes every second pixel; at 256 each source pixel covers eight. The
                // last x gives 31 at each of these sizes, so the index stays inside the drawing.
                const uint8_t* source = drawing.at(x * 32 / size, y * 32 / size);
                if (!std::equal(source, source + 4, icon.at(x, y))) mismatches++;
            }
        }
        EXPECT_EQ(mismatches, 0) << size;
    }
}

class InstalledPackage : public ScratchFolderTest {
protected:
    // A fatal failure in a helper only returns from that helper; the wrapper ends SetUp too, and
    // the test body is then not run.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_packaging_")); }
    // GoogleTest calls this after a skipped or failed body as well, so the early exits in the test
    // below need no cleanup of their own.
    void TearDown() override { leaveScratchFolder(); }
};

// The package is built with cpack from this build tree, unpacked with
// dpkg -x, and its game is started in the home folder (which has a
// "Pictures" folder, as on most desktops) with only HOME set: it finds the
// installed data, fills ~/.local/share/pairpix from it, reaches the menu by
// pad and quits through it.
TEST_F(InstalledPackage, ThePackageIsCompleteAndItsGamePlaysFromAnywhere) {
    std::string dpkgDeb = findProgram("dpkg-deb");
    if (dpkgDeb.empty()) GTEST_SKIP() << "dpkg-deb is not installed (Debian: dpkg)";
    if (!fs::exists(fs::path(PAIRPIX_DATA_DIR) / "RESOURCE.Z")) GTEST_SKIP() << "no generated data set";
    // The -B folder puts cpack's output in the scratch folder, so the search below cannot pick up
    // a package left in the build tree by an earlier run.
    ProgramResult packed = runTool(PAIRPIX_CPACK, {"-G", "DEB", "--config", PAIRPIX_BUILD_DIR "/CPackConfig.cmake",
                                                   "-B", (folder / "package").string()});
    ASSERT_TRUE(packed.exited);
    ASSERT_EQ(packed.status, 0) << packed.output << packed.errors;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(folder / "package")) {
        if (entry.path().extension() == ".deb") deb = entry.path();
    }
    ASSERT_FALSE(deb.empty()) << packed.output;

    ProgramResult depends = runTool(dpkgDeb, {"-f", deb.string(), "Depends"});
    ASSERT_EQ(depends.status, 0) << depends.errors;
    // Two of these names are cut short, so a library version at the end of the package name may
    // differ between Debian releases.
    EXPECT_NE(depends.output.find("libsdl2-2.0-0"), std::string::npos) << depends.output;
    EXPECT_NE(depends.output.find("libadplug"), std::string::npos) << depends.output;
    EXPECT_NE(depends.output.find("libzip"), std::string::npos) << depends.output;
    std::string control = runTool(dpkgDeb, {"-f", deb.string()}).output;
    EXPECT_EQ(control.find("Homepage:"), std::string::npos) << "the game has no web site\n" << control;
    // The line break at the end is kept, because this is compared with the whole output of
    // dpkg-parsechangelog, which ends in one too.
    std::string version = runTool(dpkgDeb, {"-f", deb.string(), "Version"}).output;

    fs::path root = folder / "root";
    // Unpacking with -x runs no maintainer scripts and needs no root rights, and leaves the
    // machine's own packages alone.
    ProgramResult unpacked = runTool(dpkgDeb, {"-x", deb.string(), root.string()});
    ASSERT_EQ(unpacked.status, 0) << unpacked.errors;
    fs::path usr = root / "usr";
    const char* installed[] = {"bin/pairpix", "bin/pairpix-levels", "bin/pairpix-zar", "bin/pairpix-import",
                               "share/pairpix/RESOURCE.Z", "share/pairpix/RESOURCE.LVL",
                               "share/pairpix/PICTURES/30.Z",
                               "share/applications/" PAIRPIX_APP_ID ".desktop",
                               "share/metainfo/" PAIRPIX_APP_ID ".metainfo.xml",
                               "share/icons/hicolor/16x16/apps/" PAIRPIX_APP_ID ".png",
                               "share/icons/hicolor/256x256/apps/" PAIRPIX_APP_ID ".png",
                               "share/mime/packages/" PAIRPIX_APP_ID ".xml",
                               "share/icons/hicolor/48x48/mimetypes/" PAIRPIX_PACK_ICON ".png",
                               "share/man/man6/pairpix.6.gz", "share/doc/pairpix/README.md",
                               "share/doc/pairpix/copyright", "share/doc/pairpix/changelog.gz"};
    for (const char* file : installed) {
        EXPECT_TRUE(fs::exists(usr / file)) << file;
    }
    // The copyright file in Debian's machine-readable form, and the
    // changelog's newest entry for the package's version.
    EXPECT_EQ(readText(usr / "share/doc/pairpix/copyright")
                  .rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0),
              0u);
    fs::path changelog = fs::path(PAIRPIX_SOURCE_DIR) / "packaging" / "changelog";
    fs::path changelogGz = usr / "share/doc/pairpix/changelog.gz";
    ProgramResult unzipped = runTool("/bin/sh", {"-c", "gzip -dc '" + changelogGz.string() + "'"});
    EXPECT_EQ(unzipped.output, readText(changelog));
    std::string parser = findProgram("dpkg-parsechangelog");
    if (!parser.empty()) {
        // With -S only the version of the changelog's newest entry is printed, so a version raised
        // without a new entry fails here.
        ProgramResult parsed = runTool(parser, {"-l", changelog.string(), "-S", "Version"});
        EXPECT_EQ(parsed.status, 0) << parsed.errors;
        EXPECT_EQ(parsed.output, version) << "the changelog has no entry for this version";
    }

    fs::path home = folder / "home";
    // The data set has a PICTURES folder of its own; this one differs only in case and must still
    // be empty after the game has run.
    fs::create_directories(home / "Pictures");
    {
        // The block closes the stream, so the whole script is written out before the game opens
        // it.
        std::ofstream script(home / "script.txt");
        // The first shot is taken at the menu. Two steps down and a press then choose the quit
        // item, and the second shot is due only after a further wait, which the game should not
        // live to see.
        script << "wait 3000\npad a\nwait 2000\npad start\nwait 1500\nshot " << (folder / "menu.png").string()
               << "\npad down\nwait 200\npad down\nwait 200\npad a\nwait 5000\nshot "
               << (folder / "after.png").string() << "\n";
    }
    ProgramResult game = runProgram((usr / "bin" / "pairpix").string(), {},
                                    {{"PAIRPIX_VIDEO", "headless"},
                                     // named from the folder it was started in
                                     {"PAIRPIX_SCRIPT", "script.txt"},
                                     {"PAIRPIX_TIME_LIMIT", "120"},
                                     {"HOME", home.string()},
                                     {"XDG_DATA_HOME", ""}},
                                    home.string(), 60.0);
    ASSERT_TRUE(game.exited) << "signal " << game.signal << "\n" << game.errors;
    EXPECT_EQ(game.status, 0) << game.errors;
    // This picture proves that the script ran as far as the menu. Without it, the missing second
    // picture could also mean that no input was ever played.
    EXPECT_TRUE(fs::exists(folder / "menu.png"));
    EXPECT_FALSE(fs::exists(folder / "after.png")) << "the quit item ended the game";
    std::vector<std::string> inHome;
    for (const auto& entry : fs::directory_iterator(home)) inHome.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared; the dot sorts before the letters, and capitals before small ones.
    std::sort(inHome.begin(), inHome.end());
    EXPECT_EQ(inHome, (std::vector<std::string>{".local", "Pictures", "script.txt"}));
    EXPECT_TRUE(fs::is_empty(home / "Pictures"));

    fs::path player = home / ".local" / "share" / "pairpix";
    // The walk goes over the installed files and looks each one up in the player's folder, so
    // PICTURES/30.Z must be at the same relative path with the same content. Files the game adds
    // there itself are not objected to.
    for (const auto& entry : fs::recursive_directory_iterator(usr / "share" / "pairpix")) {
        if (!entry.is_regular_file()) continue;
        fs::path relative = fs::relative(entry.path(), usr / "share" / "pairpix");
        EXPECT_EQ(readText(player / relative), readText(entry.path())) << relative;
    }
}

}  // namespace
