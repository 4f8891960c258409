// The import dialog driven through the headless host: the question, the
// name typed into the field, and the level's picture file afterwards, both
// when the conversion succeeds and when it fails.
#include "import/import_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board.h"
#include "import/gif_builder.h"
#include "import/picture_builders.h"
#include "input/input.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos_file.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "resources/z_archive.h"
#include "ui/dialog.h"
#include "ui/font.h"
#include "ui/screen_driver.h"

#include "support/scratch_folder.h"
#include "support/screen_checks.h"
#include "support/test_host.h"

namespace {

namespace fs = std::filesystem;
using import_test::Bytes;

// At 60 pixels a row, 24-bit rows take 180 bytes, a multiple of four, so the BMP rows below need
// no padding. Another width has to keep that or the builder's rows must be padded.
constexpr int WIDTH = 60, HEIGHT = 52;

// The formats a level designer brings, each WIDTH x HEIGHT.
Bytes gifPicture() { return import_test::plainGif(WIDTH, HEIGHT, import_test::ramp(WIDTH * HEIGHT, 0, 3)); }

// xmax and ymax name the last column and row, not the size, hence 59 and 51. Each row is packed by
// itself, and the palette is 256 entries of three bytes.
Bytes pcxPicture() {
    import_test::PcxPicture p;
    p.xmax = WIDTH - 1;
    p.ymax = HEIGHT - 1;
    p.bytesPerLine = WIDTH;
    for (int r = 0; r < HEIGHT; r++) import_test::append(p.data, import_test::pcxRow(import_test::ramp(WIDTH, r)));
    p.palette = import_test::ramp(768);
    return import_test::pcxBytes(p);
}

// One run of 9360 bytes, three for each pixel, serves as all the rows.
Bytes bmpPicture() {
    import_test::BmpPicture b;
    b.bitsPerPixel = 24;
    b.width = WIDTH;
    b.height = HEIGHT;
    b.rows = import_test::ramp(3 * WIDTH * HEIGHT, 5, 7);
    return import_test::bmpBytes(b);
}

Bytes tgaPicture() {
    import_test::TgaPicture t;
    t.width = WIDTH;
    t.height = HEIGHT;
    t.descriptor = 0x20;
    t.pixels = import_test::ramp(3 * WIDTH * HEIGHT, 1, 11);
    return import_test::tgaBytes(t);
}

// A PNG of four colours and a JPEG photograph.
Bytes pngPicture() {
    // Only the red byte varies, through 0, 60, 120 and 180, so the picture has four colours
    // although it is encoded with three channels. The format test counts on that: it expects kind
    // 8 here and 24 for the JPEG.
    Bytes rgb;
    for (int i = 0; i < WIDTH * HEIGHT; i++) rgb.insert(rgb.end(), {static_cast<uint8_t>(i % 4 * 60), 90, 200});
    return import_test::encodedWithStb(false, WIDTH, HEIGHT, 3, rgb);
}

// JPEG is lossy, so the tests compare only the kind and size of the result, not its pixels.
Bytes jpegPicture() {
    return import_test::encodedWithStb(true, WIDTH, HEIGHT, 3, import_test::ramp(3 * WIDTH * HEIGHT, 1, 5));
}

// The answer to the question, then the name, one key each 100 ms.
std::string answer(const std::string& key, const std::string& name) {
    // A blank has to be spelled "space" in the script. For "y" and "a b" the keys are y, a, space,
    // b, enter; an empty name leaves just the answer and enter.
    std::string script = "wait 300\nkey " + key + "\n";
    for (char c : name) script += std::string("wait 100\nkey ") + (c == ' ' ? "space" : std::string(1, c)) + "\n";
    return script + "wait 100\nkey enter\n";
}

// Each test gets its own folder with a fresh copy of level 28's picture and a running host. The
// tests use bare relative names, so the scratch folder must stay the current one.
class ImportDialogTest : public ScratchFolderTest {
protected:
    // The order matters: the data are copied into the folder once it is entered, and the resources
    // load after the host has started. A failure to enter the folder ends the set-up before
    // anything is copied.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_import_"));
        copyGeneratedData(folder, {"RESOURCE.Z", "PICTURES/28.Z"});
        startGraphicsTestHost();
        ASSERT_EQ(loadResidentResources(), 0);
        earlier = readBytes("PICTURES/28.Z");
        ASSERT_FALSE(earlier.empty());
    }
    void TearDown() override {
        stopGraphicsTestHost();
        leaveScratchFolder();
    }

    // The level picks the file written: 31 gives PICTURES/31.Z. The quit at the end of the script
    // is a stop for a dialog still waiting for keys; it arrives as HostQuit and counts as a
    // failure, whatever the caller makes of the 1.
    int run(int level, const std::string& text) {
        gameState.level = static_cast<int16_t>(level);
        installScriptFromNow(text + "wait 3000\nquit\n");
        try {
            return importPicture();
        } catch (const HostQuit&) {
            ADD_FAILURE() << "the dialog did not end";
            return 1;
        }
    }

    // Level 28's picture as copied, to be compared byte for byte after a declined or failed
    // import.
    Bytes earlier;
};

// Blanks inside a name stay, a blank field gives an empty name, and a name that fills the field
// loses nothing.
TEST(ImportDialogName, TheFieldsPaddingIsNotPartOfTheName) {
    struct Case {
        const char* field;
        const char* name;
    } cases[] = {
        {"PIC.GIF                               ", "PIC.GIF"},
        {"                                      ", ""},
        {"MY PIC.BMP                            ", "MY PIC.BMP"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.Z", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.Z"},
    };
    for (const Case& c : cases) {
        // One more than the longest name, for the terminating zero.
        char name[IMPORT_NAME_LENGTH + 1];
        typedPictureName(c.field, name);
        EXPECT_STREQ(name, c.name);
    }
}

TEST_F(ImportDialogTest, EachFormatBecomesTheLevelsPicture) {
    struct Case {
        const char* file;
        Bytes bytes;
        int kind;
    } cases[] = {
        {"pic.gif", gifPicture(), 8},
        {"PIC.PCX", pcxPicture(), 8},
        {"art/pic.bmp", bmpPicture(), 24},
        {"pic.tga", tgaPicture(), 24},
        {"holiday.png", pngPicture(), 8},
        {"PHOTO.JPG", jpegPicture(), 24},
        {"photo.jpeg", jpegPicture(), 24},  // known by its signature
    };
    fs::create_directory(folder / "art");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeBytes(c.file, c.bytes);
        // Without this the file from the previous round could pass for this one's. On the first
        // round there is nothing to remove, which is no error.
        fs::remove(folder / "PICTURES" / "31.Z");
        ASSERT_EQ(run(31, answer("y", c.file)), IMPORT_OK);
        import_test::Container picture = import_test::readContainer("PICTURES/31.Z");
        ASSERT_TRUE(picture.valid);
        EXPECT_EQ(picture.kind, c.kind);
        EXPECT_EQ(picture.width, WIDTH);
        EXPECT_EQ(picture.height, HEIGHT);
        EXPECT_TRUE(screenShows(PLACE_PROCESSING.x + 6, MESSAGE_Y + 4, TEXT_PROCESSING, 223, 182))
            << "the banner stays until the next screen";
    }
}

TEST_F(ImportDialogTest, ANewPictureReplacesTheEarlierOne) {
    writeBytes("PIC.BMP", bmpPicture());
    ASSERT_EQ(run(28, answer("y", "PIC.BMP")), IMPORT_OK);
    import_test::Container picture = import_test::readContainer("PICTURES/28.Z");
    ASSERT_TRUE(picture.valid);
    EXPECT_EQ(picture.width, WIDTH);
    // The one entry counted is 28.Z itself.
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder / "PICTURES"), {}).size(), 1u)
        << "no temporary file is left";
}

// A folder of the player's without "PICTURES": the first import makes it.
TEST_F(ImportDialogTest, AMissingPicturesFolderIsMade) {
    writeBytes("PIC.TGA", tgaPicture());
    fs::remove_all(folder / "PICTURES");
    ASSERT_EQ(run(28, answer("y", "PIC.TGA")), IMPORT_OK);
    // 37 bytes that do not depend on the picture's size, then 9360 of pixels: 9397 in all.
    EXPECT_EQ(readBytes("PICTURES/28.Z").size(), 22u + 15u + 3u * WIDTH * HEIGHT);
}

TEST_F(ImportDialogTest, DecliningKeepsThePicture) {
    writeBytes("PIC.BMP", bmpPicture());
    // No name follows the key, so a dialog that went on to ask for one would run into the quit and
    // fail.
    for (const char* key : {"n", "esc", "space"}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(run(28, "wait 300\nkey " + std::string(key) + "\n"), IMPORT_OK);
        EXPECT_EQ(readBytes("PICTURES/28.Z"), earlier);
    }
}

TEST_F(ImportDialogTest, AFailedConversionLeavesTheEarlierPictureIntact) {
    Bytes broken = gifPicture();
    // Ten bytes keep the signature and the screen's width and height, but not the flags byte after
    // them.
    broken.resize(10);  // the header ends early
    writeBytes("BROKEN.GIF", broken);
    writeBytes("NOTAGIF.GIF", bmpPicture());
    writeBytes("PIC.XYZ", bmpPicture());
    ASSERT_EQ(mkfifo("PIPE.GIF", 0600), 0);
    // The link gives the terminal a name ending in GIF, so its extension is not a reason to refuse
    // it.
    fs::create_symlink("/dev/tty", "TTY.GIF");
    struct Case {
        const char* what;
        std::string name;
    } cases[] = {
        {"Enter on the empty field", ""},
        {"a file that is not there", "MISSING.GIF"},
        {"a header that ends early", "BROKEN.GIF"},
        {"a file that is no GIF", "NOTAGIF.GIF"},
        {"an extension outside the table", "PIC.XYZ"},
        {"a pipe, which would wait for a writer that never comes", "PIPE.GIF"},
        {"a terminal", "TTY.GIF"},
        {"a device", "/dev/zero"},
    };
    // The cases share one folder, so damage done by one would also show in those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run(28, answer("y", c.name)), IMPORT_CONVERSION_FAILED);
        EXPECT_EQ(readBytes("PICTURES/28.Z"), earlier);
        EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder / "PICTURES"), {}).size(), 1u)
            << "no temporary file is left";
    }
}

}  // namespace
