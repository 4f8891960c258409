// The window's icon file: found beside a program in a build folder or in an
// installation, and the one this build drew is where the game looks for it.
#ifdef PAIRPIX_HAVE_SDL

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl_window_icon.h"
#include "stb_image.h"

#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path ICON = fs::path("hicolor") / "64x64" / "apps" / (PAIRPIX_APP_ID ".png");

class WindowIconFile : public ScratchFolderTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_icon_")); }
    void TearDown() override { leaveScratchFolder(); }
    static void touch(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "png";
    }
};

TEST_F(WindowIconFile, FoundInTheBuildFolderOrTheInstallation) {
    fs::path build = folder / "build", usr = folder / "usr";
    touch(build / "icons" / ICON);
    touch(usr / "share" / "icons" / ICON);
    fs::create_directories(usr / "bin");
    EXPECT_EQ(windowIconFile((build / "pairpix").string()), (build / "icons" / ICON).string());
    std::string installed = windowIconFile((usr / "bin" / "pairpix").string());
    ASSERT_FALSE(installed.empty());
    EXPECT_TRUE(fs::equivalent(installed, usr / "share" / "icons" / ICON));
}

TEST_F(WindowIconFile, NoneWhereThereIsNoIconFile) {
    fs::create_directories(folder / "bare");
    fs::create_directories(folder / "odd" / "icons" / ICON);  // a folder of that name
    EXPECT_EQ(windowIconFile((folder / "bare" / "pairpix").string()), "");
    EXPECT_EQ(windowIconFile((folder / "odd" / "pairpix").string()), "");
    EXPECT_EQ(windowIconFile(""), "");
}

// The game built here finds the icon the build drew, and it is an image the
// window can take.
TEST(WindowIcon, TheBuiltGameFindsTheDrawnIcon) {
    std::string path = windowIconFile(PAIRPIX_BIN);
    ASSERT_FALSE(path.empty()) << "no icon beside " << PAIRPIX_BIN;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << path;
    int opaque = 0;
    for (int i = 0; i < width * height; i++) opaque += pixels[i * 4 + 3] == 255;
    stbi_image_free(pixels);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    EXPECT_GT(opaque, 64 * 64 / 4);
}

}  // namespace

#endif
