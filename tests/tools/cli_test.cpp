// The command-line conventions every tool keeps: --help prints the usage on
// standard output and exits 0, --version names the tool and pairpix's
// version, a wrong call prints the usage on standard error and exits 2, and
// the folders a tool is told to write into are made when missing. The game
// answers --help and --version alike.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct Tool {
    const char* name;
    const char* folder;  // under tools/ of the build
};

const Tool TOOLS[] = {
    {"pairpix-zar", "zar"},           {"pairpix-levels", "levels"},  {"pairpix-import", "import"},
    {"pairpix-art", "art"},           {"pairpix-pictures", "pictures"}, {"pairpix-songs", "songs"},
    {"pairpix-levelgen", "levels"},   {"pairpix-preview", "preview"}, {"pairpix-config", "config"},
    {"pairpix-import-sheet", "import"}, {"pairpix-icon", "icon"},
};

std::string toolPath(const char* name) {
    for (const Tool& tool : TOOLS) {
        if (std::string(tool.name) == name) return std::string(PAIRPIX_BUILD_DIR) + "/tools/" + tool.folder + "/" + name;
    }
    return name;
}

struct ToolRun {
    int status = -1;  // the exit status, -1 when it did not exit normally
    std::string output, errors;
};

class ToolCommandLine : public ScratchFolderTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_cli_")); }
    void TearDown() override { leaveScratchFolder(); }

    // Runs the tool in the test's folder; sanitizer reports exit with 86.
    ToolRun run(const char* name, const std::string& arguments) {
        std::string line = "cd '" + folder.string() + "' && ASAN_OPTIONS=exitcode=86 UBSAN_OPTIONS=exitcode=86 '" +
                           toolPath(name) + "' " + arguments + " > tool.out 2> tool.err";
        int status = std::system(line.c_str());
        ToolRun result;
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
        result.output = readText(folder / "tool.out");
        result.errors = readText(folder / "tool.err");
        return result;
    }
};

TEST_F(ToolCommandLine, HelpVersionAndWrongCallsAreAnsweredAlike) {
    for (const Tool& tool : TOOLS) {
        SCOPED_TRACE(tool.name);
        ASSERT_TRUE(fs::exists(toolPath(tool.name)));
        std::string usage = std::string("usage: ") + tool.name + " ";
        for (const char* help : {"--help", "-h"}) {
            ToolRun asked = run(tool.name, help);
            EXPECT_EQ(asked.status, 0) << help;
            EXPECT_EQ(asked.output.rfind(usage, 0), 0u) << help << ": " << asked.output;
            EXPECT_EQ(asked.errors, "") << help;
        }

        ToolRun version = run(tool.name, "--version");
        EXPECT_EQ(version.status, 0);
        std::string prefix = std::string(tool.name) + " (pairpix) ";
        ASSERT_EQ(version.output.rfind(prefix, 0), 0u) << version.output;
        std::string number = version.output.substr(prefix.size());
        EXPECT_TRUE(!number.empty() && std::isdigit(static_cast<unsigned char>(number[0])) && number.back() == '\n')
            << number;

        // An option the tool does not take is no name of a folder to make.
        for (const char* wrong : {"", "--no-such-option one two three four five six", "--frob", "out --frob"}) {
            ToolRun refused = run(tool.name, wrong);
            EXPECT_EQ(refused.status, 2) << "'" << wrong << "'";
            EXPECT_EQ(refused.output, "") << "'" << wrong << "'";
            EXPECT_EQ(refused.errors.rfind(usage, 0), 0u) << "'" << wrong << "': " << refused.errors;
            EXPECT_FALSE(fs::exists(folder / "--frob") || fs::exists(folder / "out")) << "'" << wrong << "'";
        }
    }
}

// The game answers --help and --version as the tools do, before it looks
// for a display or makes its player's folder (the home folder here stays
// empty); an option it does not know is refused alike. Without a display a
// call that went on to play would end with 1 instead.
TEST_F(ToolCommandLine, TheGameAnswersItsOptionsWithoutPlaying) {
    fs::create_directory(folder / "home");
    struct Case {
        const char* arguments;
        int status;
        const char* output;  // how standard output begins
        const char* errors;  // how standard error begins
    } cases[] = {
        {"--help", 0, "usage: pairpix ", ""},
        {"-h", 0, "usage: pairpix ", ""},
        {"--version", 0, "pairpix ", ""},
        {"--frob", 2, "", "pairpix: unknown option --frob\nusage: pairpix "},
        {"-x", 2, "", "pairpix: unknown option -x\nusage: pairpix "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string line = "cd '" + folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u PAIRPIX_HOME " +
                           "-u XDG_DATA_HOME -u SDL_VIDEODRIVER PAIRPIX_VIDEO=sdl HOME='" + (folder / "home").string() +
                           "' ASAN_OPTIONS=exitcode=86 timeout 60 '" + PAIRPIX_BIN + "' " + c.arguments +
                           " > tool.out 2> tool.err";
        int status = std::system(line.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        std::string output = readText(folder / "tool.out"), errors = readText(folder / "tool.err");
        EXPECT_EQ(output.rfind(c.output, 0), 0u) << output;
        EXPECT_EQ(*c.errors ? errors.rfind(c.errors, 0) : errors.size(), 0u) << errors;
        if (c.status == 0) {
            EXPECT_EQ(output.back(), '\n');
        }
        if (std::string(c.arguments) == "--version") {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(output[8]))) << output;
        }
        EXPECT_TRUE(fs::is_empty(folder / "home"));
    }
}

// Each command writes below folders that do not exist yet. The picture of
// the export is reused as the input of the later commands.
TEST_F(ToolCommandLine, OutputFoldersAreMadeWhenMissing) {
    std::string data = PAIRPIX_DATA_DIR;
    const unsigned char put[] = {2, 0, 2, 0, 1, 2, 3, 4};  // a 2 x 2 raw picture
    std::ofstream(folder / "TWO.PUT", std::ios::binary).write(reinterpret_cast<const char*>(put), sizeof put);
    struct Case {
        const char* tool;
        std::string arguments;
        const char* written;
    } cases[] = {
        {"pairpix-zar", "export '" + data + "/RESOURCE.Z' 1 new/export", "new/export/1.png"},
        {"pairpix-zar", "picture new/export/1.png new/picture/ONE.Z --kind 24", "new/picture/ONE.Z"},
        {"pairpix-zar", "pack new/pack/TWO.Z new/export/1.png new/export/1.png", "new/pack/TWO.Z"},
        {"pairpix-import", "TWO.PUT new/import/TWO.Z", "new/import/TWO.Z"},
        {"pairpix-config", "new/config", "new/config/RESOURCE.CFG"},
        {"pairpix-icon", "'" + data + "/RESOURCE.Z' new/icons pairpix", "new/icons/48x48/apps/pairpix.png"},
        {"pairpix-songs", "new/songs", "new/songs/RESOURCE.MUS"},
        {"pairpix-art", "new/art new/art-preview", "new/art-preview/art-tiles.png"},
        {"pairpix-preview", "'" + data + "' new/preview/levels.png", "new/preview/levels.png"},
        {"pairpix-levels", "pack '" + data + "' new/packs/all.pairpix --title 'All of them'", "new/packs/all.pairpix"},
        {"pairpix-levels", "unpack new/packs/all.pairpix new/unpacked", "new/unpacked/PICTURES/30.Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        ToolRun done = run(c.tool, c.arguments);
        EXPECT_EQ(done.status, 0) << done.errors;
        EXPECT_TRUE(fs::is_regular_file(folder / c.written));
    }
    // A folder that cannot be made is reported, not taken for written.
    std::ofstream(folder / "plain-file") << "x";
    ToolRun blocked = run("pairpix-config", "plain-file/config");
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.errors.find("plain-file/config"), std::string::npos) << blocked.errors;
}

// A level pack is made of a folder's levels, checked like a level file, and
// one that fails a check is refused with the reason; a folder whose picture
// does not open makes no pack.
TEST_F(ToolCommandLine, LevelPacksAreMadeCheckedAndRefused) {
    std::string data = PAIRPIX_DATA_DIR;
    ToolRun made = run("pairpix-levels", "pack '" + data + "' kitchen.pairpix --author Ada --description 'Thirty levels'");
    ASSERT_EQ(made.status, 0) << made.errors;
    EXPECT_NE(made.output.find("\"kitchen\" by Ada, 30 levels, 30 picture files"), std::string::npos) << made.output;
    ToolRun checked = run("pairpix-levels", "check kitchen.pairpix");
    EXPECT_EQ(checked.status, 0) << checked.output;
    EXPECT_NE(checked.output.find("30 levels, 0 failed"), std::string::npos) << checked.output;

    std::ofstream(folder / "broken.pairpix") << "PK this is no archive";
    ToolRun refused = run("pairpix-levels", "check broken.pairpix");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("refused as a level pack"), std::string::npos) << refused.output;

    fs::copy(data, folder / "mine", fs::copy_options::recursive);
    std::ofstream(folder / "mine" / "PICTURES" / "7.Z", std::ios::trunc) << "not a picture";
    ToolRun blocked = run("pairpix-levels", "pack mine mine.pairpix");
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.errors.find("7.Z"), std::string::npos) << blocked.errors;
    EXPECT_FALSE(fs::exists(folder / "mine.pairpix"));
}

}  // namespace
