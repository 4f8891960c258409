// The conversion pipeline: the choice of format by extension, the result
// codes, the safe write that keeps an earlier picture when a conversion
// fails, and the command-line tool that runs the same conversion.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gif_builder.h"
#include "import_test_support.h"
#include "picture_builders.h"

using namespace import_test;

namespace {

// PAIRPIX_BUILD_DIR must be a string literal, since it is joined to the rest of the path at
// compile time. A relative build folder would be looked up from the directory the test runs in.
const std::string TOOL = PAIRPIX_BUILD_DIR "/tools/import/pairpix-import";

// Adds nothing to ImportTest but a suite name. The tests below use paths relative to the working
// directory and count on a PICTURES folder being there at the start; several also need it to be
// empty.
class ConversionTest : public ImportTest {};

TEST_F(ConversionTest, FormatChosenByTheLastComponentsExtension) {
    struct Case {
        const char* name;
        const char* extension;  // nullptr: no format
    };
    // Three characters after the last dot decide: "Pic.GiFfy" still counts as .GIF, while "PIC.GI"
    // is one short and gives no format. In "PICTURES\\A.B.PCX" the earlier dot is passed over.
    const Case cases[] = {
        {"PIC.GIF", ".GIF"},
        {"pic.gif", ".GIF"},
        {"Pic.GiFfy", ".GIF"},
        {"PIC.GIF        ", ".GIF"},  // padded by the name field
        {"PICTURES\\A.B.PCX", ".PCX"},
        {"C:PIC.tga", ".TGA"},
        {"dir/x.Bmp", ".BMP"},
        {"X.GPM", ".GPM"},
        {"X.put", ".PUT"},
        {"PIC.GI", nullptr},
        {"PIC", nullptr},
        {"", nullptr},
        {"PIC.", nullptr},
        {"DIR.GIF\\PIC", nullptr},  // the dot belongs to the folder
        {"PIC.PNG", ".PNG"},
        {"photo.jpg", ".JPG"},
        {"PIC.PN", nullptr},
        {"PIC.G IF", nullptr},
    };
    for (const Case& c : cases) {
        const PictureFormat* format = formatOf(c.name);
        if (!c.extension) {
            EXPECT_EQ(format, nullptr) << c.name;
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the pointer.
            ASSERT_NE(format, nullptr) << c.name;
            EXPECT_STREQ(format->extension, c.extension) << c.name;
        }
    }
}

TEST_F(ConversionTest, ResultCodes) {
    writeBytes("GOOD.PUT", rawBytes(2, 2, Bytes(10, 1)));
    // Announces 9 x 9 pixels but carries none, and is expected to fail as a refused header, not as
    // a failed body.
    writeBytes("BAD.PUT", rawBytes(9, 9, {}));
    // 40 bytes for 16 pixels is 20 bits a pixel, so this file is short only while the default
    // depth of TgaPicture needs more than that.
    writeBytes("SHORT.TGA",
                  tgaBytes(TgaPicture{.width = 4, .height = 4, .descriptor = 0x20, .pixels = Bytes(40, 1)}));
    struct Case {
        const char* source;
        const char* target;
        int code;
    };
    // GOOD.XYZ is not on the disk, yet the expected code is the one for the extension: the name is
    // judged before the source is opened. In the NOFOLDER row two levels of folder are missing; a
    // single missing folder is made, as MissingPicturesFolderIsMade shows.
    const Case cases[] = {
        {"GOOD.PUT", "OUT.Z", CONVERTED},
        {"GOOD.XYZ", "OUT.Z", CONVERSION_UNKNOWN_EXTENSION},
        {"MISSING.PUT", "OUT.Z", CONVERSION_SOURCE_UNREADABLE},
        {"GOOD.PUT", "NOFOLDER\\DEEPER\\OUT.Z", CONVERSION_TARGET_UNCREATABLE},
        {"SHORT.TGA", "OUT.Z", CONVERSION_BODY_FAILED},
        {"BAD.PUT", "OUT.Z", CONVERSION_HEADER_REFUSED},
        {"good.put  ", "PICTURES\\3.Z", CONVERTED},  // found whatever the case, padding ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(convertPictureWithCode(c.source, c.target), c.code) << c.source << " -> " << c.target;
        // Runs the same row again through the plain entry point, which folds the failure codes
        // into -1. A successful row therefore also replaces its own first output.
        EXPECT_EQ(convertPicture(c.source, c.target), c.code == CONVERTED ? 0 : -1) << c.source;
    }
    EXPECT_TRUE(readContainer("PICTURES/3.Z").valid);
}

// Files of the folder and its PICTURES folder, for spotting leftovers.
std::vector<std::string> folderContents() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(".")) names.push_back(entry.path().string());
    // The directory iterator gives entries in no fixed order, so two snapshots can be compared
    // only once sorted. They hold names, not contents; the bytes of the earlier picture need their
    // own check.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ConversionTest, FailedConversionKeepsTheEarlierPicture) {
    // Not a valid picture on purpose: only its bytes are compared, so any touch by a failed
    // conversion shows.
    Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    Bytes good = plainGif(20, 10, ramp(200, 9));
    Bytes wrongSignature = good;
    wrongSignature[0] = 'X';
    Bytes cutBody = tgaBytes(TgaPicture{.width = 4, .height = 4, .descriptor = 0x20, .pixels = Bytes(40, 1)});
    struct Case {
        const char* name;
        const char* source;
        Bytes file;
        int64_t writeLimit;  // -1: none
        int code;
    };
    // The finished picture takes 37 bytes of headers, 768 of palette and 200 of pixels, 1005 in
    // all. A limit of 30 ends inside the headers, 400 inside the palette, 855 after 50 pixels, and
    // 1004 one byte before the end.
    const Case cases[] = {
        {"header refused", "PIC.GIF", wrongSignature, -1, CONVERSION_HEADER_REFUSED},
        {"body failed", "PIC.TGA", cutBody, -1, CONVERSION_BODY_FAILED},
        {"disk full in the header", "PIC.GIF", good, 30, CONVERSION_TARGET_UNWRITABLE},
        {"disk full in the palette", "PIC.GIF", good, 400, CONVERSION_TARGET_UNWRITABLE},
        {"disk full in the rows", "PIC.GIF", good, 37 + 768 + 50, CONVERSION_TARGET_UNWRITABLE},
        {"disk full at the last byte", "PIC.GIF", good, 37 + 768 + 199, CONVERSION_TARGET_UNWRITABLE},
    };
    for (const Case& c : cases) {
        writeBytes("PICTURES/7.Z", earlier);
        writeBytes(c.source, c.file);
        // Taken after the source is written, or the source itself would count as a leftover.
        std::vector<std::string> before = folderContents();
        dosSetWriteLimit(c.writeLimit);
        EXPECT_EQ(convertPictureWithCode(c.source, "PICTURES\\7.Z"), c.code) << c.name;
        // Lifts the limit before the next row. The check above is an EXPECT so that a mismatch
        // does not leave the test with the limit still set.
        dosSetWriteLimit(-1);
        EXPECT_EQ(readBytes("PICTURES/7.Z"), earlier) << c.name;
        EXPECT_EQ(folderContents(), before) << c.name << ": no temporary file is left";
    }
    // With room for exactly the whole picture the conversion succeeds.
    dosSetWriteLimit(22 + 15 + 768 + 200);
    // PIC.GIF still holds the good file written by the last row. The limit of 1005 is one byte
    // more than that row allowed.
    EXPECT_EQ(convertPictureWithCode("PIC.GIF", "PICTURES\\7.Z"), CONVERTED);
    dosSetWriteLimit(-1);
    EXPECT_EQ(readContainer("PICTURES/7.Z").pixels, ramp(200, 9));
}

TEST_F(ConversionTest, FailedFirstConversionLeavesNoFile) {
    writeBytes("PIC.BMP", {'B', 'X'});
    EXPECT_EQ(convertPictureWithCode("PIC.BMP", "PICTURES\\9.Z"), CONVERSION_HEADER_REFUSED);
    EXPECT_FALSE(fs::exists("PICTURES/9.Z"));
    // Catches a leftover temporary file as well as a partial picture.
    EXPECT_TRUE(fs::is_empty("PICTURES"));
}

TEST_F(ConversionTest, SuccessReplacesThePictureWhateverItsCase) {
    writeBytes("PICTURES/12.z", {1, 2, 3});
    writeBytes("PIC.PUT", rawBytes(3, 1, {7, 8, 9, 0}));
    ASSERT_EQ(convertPictureWithCode("PIC.PUT", "PICTURES\\12.Z"), CONVERTED);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("PICTURES")) names.push_back(entry.path().filename().string());
    // Two entries would mean that 12.z and 12.Z stand side by side. Either spelling is accepted
    // for the one that remains, so the picture is read back by the name found.
    ASSERT_EQ(names.size(), 1u);
    Container out = readContainer("PICTURES/" + names[0]);
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.pixels, (Bytes{7, 8, 9}));
}

TEST_F(ConversionTest, TemporaryNameLiesBesideTheTarget) {
    struct Case {
        const char* target;
        const char* temporary;
    };
    // The extension is replaced, or added where there is none. The dot in "A.B\\PIC" belongs to
    // the folder and stays, and padding is dropped before the ending is put on.
    const Case cases[] = {
        {"PICTURES\\12.Z", "PICTURES\\12.$$$"},
        {"OUT", "OUT.$$$"},
        {"A.B\\PIC", "A.B\\PIC.$$$"},
        {"PICTURES\\12.Z  ", "PICTURES\\12.$$$"},
    };
    for (const Case& c : cases) {
        char name[64];
        temporaryTargetName(c.target, name, sizeof name);
        EXPECT_STREQ(name, c.temporary) << c.target;
    }
    // The whole name has 15 characters. In a buffer of 8 it must be cut to 7 and the terminating
    // zero, without which strlen would read past the end.
    char small[8];
    temporaryTargetName("PICTURES\\12.Z", small, sizeof small);
    EXPECT_EQ(std::strlen(small), 7u);
}

// ---- Bounds and the file system ----------------------------------------------------

TEST_F(ConversionTest, PicturesTheGameCannotShowAreRefusedBeforeAnyWrite) {
    // Tiny files whose headers announce huge pictures: each is refused by its
    // header before a byte is written (the write limit of 0 would fail any
    // write with TARGET_UNWRITABLE).
    GifPicture gif;
    gif.width = 65535;
    gif.height = 65535;
    // Clear code, one pixel of index 1, end code: a complete data stream for a picture that claims
    // over four billion pixels.
    gif.data = packCodes({{256, 9}, {1, 9}, {257, 9}});
    BmpPicture bmp;
    bmp.bitsPerPixel = 24;
    bmp.width = 4000;
    bmp.height = 65535;
    PcxPicture pcx;
    // The bounds are inclusive: with an origin of 0, a maximum of 3999 means 4000 columns.
    pcx.xmax = 3999;
    pcx.ymax = 65534;
    pcx.bytesPerLine = 4000;
    pcx.data = {0xC1, 5};
    pcx.palette = colourTable(256);
    Bytes bmpHeaders = bmpBytes(bmp);
    // Keeps the 14-byte file header and the 40-byte information header, and drops whatever
    // follows.
    bmpHeaders.resize(54);
    TgaPicture tga;
    // One column over the largest width, with only 6002 pixels in all, so the refusal must come
    // from the width and not from the area. ShortDataIsPaddedOnlyUpToTheLargestPicture shows that
    // 3000 is still accepted.
    tga.width = 3001;
    tga.height = 2;
    tga.pixels = Bytes(10, 1);
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"PIC.GIF", gifBytes(gif)},
        {"PIC.BMP", bmpHeaders},
        {"PIC.PCX", pcxBytes(pcx)},
        {"PIC.TGA", tgaBytes(tga)},
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.file.size(), 1000u) << c.name;
        writeBytes(c.name, c.file);
        dosSetWriteLimit(0);
        EXPECT_EQ(convertPictureWithCode(c.name, "PICTURES\\4.Z"), CONVERSION_HEADER_REFUSED) << c.name;
        dosSetWriteLimit(-1);
        EXPECT_TRUE(fs::is_empty("PICTURES")) << c.name;
    }
}

TEST_F(ConversionTest, ShortDataIsPaddedOnlyUpToTheLargestPicture) {
    // A GIF of the largest size whose data ends after one pixel: the rows are
    // padded to exactly 3000 x 3000 pixels and no further.
    GifPicture g;
    g.width = 3000;
    g.height = 3000;
    g.data = packCodes({{256, 9}, {9, 9}, {257, 9}});
    ASSERT_EQ(convertBytes("PIC.GIF", gifBytes(g)), CONVERTED);
    EXPECT_EQ(fs::file_size("OUT.Z"), 22u + 15u + 768u + 3000u * 3000u);
    Container out = readContainer("OUT.Z");
    ASSERT_TRUE(out.valid);
    EXPECT_EQ(out.trailing, 0u);
    EXPECT_EQ(out.pixels[0], 9);
    // One pixel came from the data; the other 8,999,999 are padding and must be 0.
    EXPECT_EQ(std::count(out.pixels.begin(), out.pixels.end(), 0), 3000 * 3000 - 1);
}

TEST_F(ConversionTest, TemporaryFileIsFreshAndNeverWrittenThroughALink) {
    writeBytes("PIC.PUT", rawBytes(3, 1, {7, 8, 9, 0}));
    writeBytes("VICTIM", {'k', 'e', 'e', 'p'});
    // The link carries the name that temporaryTargetName gives for PICTURES\6.Z, so a plain open
    // for writing would follow it and overwrite VICTIM.
    fs::create_symlink(folder / "VICTIM", "PICTURES/6.$$$");
    ASSERT_EQ(convertPictureWithCode("PIC.PUT", "PICTURES\\6.Z"), CONVERTED);
    EXPECT_EQ(readBytes("VICTIM"), (Bytes{'k', 'e', 'e', 'p'}));
    // Had the link itself been moved into place, 6.Z would now point at VICTIM.
    EXPECT_FALSE(fs::is_symlink("PICTURES/6.Z"));
    EXPECT_EQ(readContainer("PICTURES/6.Z").pixels, (Bytes{7, 8, 9}));
    // A stale copy left by an earlier run is replaced, not appended to.
    writeBytes("PICTURES/6.$$$", Bytes(5000, 0xAB));
    // A picture of three pixels needs far fewer than the 5000 stale bytes, so reusing the old file
    // without emptying it would show as trailing data.
    ASSERT_EQ(convertPictureWithCode("PIC.PUT", "PICTURES\\6.Z"), CONVERTED);
    Container out = readContainer("PICTURES/6.Z");
    EXPECT_EQ(out.pixels, (Bytes{7, 8, 9}));
    EXPECT_EQ(out.trailing, 0u);
    EXPECT_FALSE(fs::exists("PICTURES/6.$$$"));
}

TEST_F(ConversionTest, MissingPicturesFolderIsMade) {
    fs::remove_all("PICTURES");
    writeBytes("PIC.PUT", rawBytes(3, 1, {7, 8, 9, 0}));
    ASSERT_EQ(convertPictureWithCode("PIC.PUT", "PICTURES\\6.Z"), CONVERTED);
    EXPECT_EQ(readContainer("PICTURES/6.Z").pixels, (Bytes{7, 8, 9}));
    // A folder found whatever its case is used as it is.
    fs::rename("PICTURES", "pictures");
    ASSERT_EQ(convertPictureWithCode("PIC.PUT", "PICTURES\\7.Z"), CONVERTED);
    EXPECT_TRUE(fs::exists("pictures/7.Z"));
    // Proves that no second folder was made beside the lower-case one. This check needs a file
    // system that tells case apart.
    EXPECT_FALSE(fs::exists("PICTURES"));
}

TEST_F(ConversionTest, FifoOrFolderAsThePictureFailsAtOnce) {
    // Opening a FIFO for reading normally waits until a writer appears. None does here, so a plain
    // blocking open would hang the test instead of failing it. The .GIF ending takes both names
    // past the extension check.
    ASSERT_EQ(mkfifo("PIPE.GIF", 0600), 0);
    fs::create_directory("FOLDER.GIF");
    for (const char* name : {"PIPE.GIF", "FOLDER.GIF"}) {
        EXPECT_EQ(convertPictureWithCode(name, "PICTURES\\4.Z"), CONVERSION_SOURCE_UNREADABLE) << name;
        EXPECT_TRUE(fs::is_empty("PICTURES")) << name;
    }
}

// The temporary file is made afresh: a stale one is not appended to and a
// link planted under its name is not written through.
TEST_F(ConversionTest, TheTemporaryFileIsMadeAfreshNeverThroughALink) {
    writeBytes("PIC.PUT", rawBytes(3, 1, {7, 8, 9, 0}));
    Bytes victim = {'k', 'e', 'e', 'p'};
    writeBytes("VICTIM.TXT", victim);
    // A relative link is resolved from the folder that holds it, hence the step up out of
    // PICTURES.
    fs::create_symlink("../VICTIM.TXT", "PICTURES/12.$$$");
    ASSERT_EQ(convertPictureWithCode("PIC.PUT", "PICTURES\\12.Z"), CONVERTED);
    EXPECT_EQ(readBytes("VICTIM.TXT"), victim);
    EXPECT_EQ(readContainer("PICTURES/12.Z").pixels, (Bytes{7, 8, 9}));
    // symlink_status looks at the link itself; a plain exists would follow it and miss a link
    // whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status("PICTURES/12.$$$")));
    writeBytes("PICTURES/12.$$$", Bytes(5000, 1));
    ASSERT_EQ(convertPictureWithCode("PIC.PUT", "PICTURES\\12.Z"), CONVERTED);
    Container picture = readContainer("PICTURES/12.Z");
    EXPECT_TRUE(picture.valid);
    EXPECT_EQ(picture.trailing, 0u) << "nothing stale is left in the picture";
}

// ---- The command-line tool ---------------------------------------------------------

int runTool(const std::string& arguments, std::string* errors) {
    // The tool's path is quoted, but the arguments are left for the shell to split, so one string
    // can carry both source and target. Both output streams land in the working directory.
    std::string command = "'" + TOOL + "' " + arguments + " > tool.out 2> tool.err";
    int status = std::system(command.c_str());
    Bytes text = readBytes("tool.err");
    errors->assign(text.begin(), text.end());
    // system returns a wait status, not the exit code. A run ended by a signal gives -1, which
    // cannot be mistaken for an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ConversionTest, ToolRunsTheSameConversion) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "pairpix-import is not built";
    Bytes pixels = ramp(40 * 30, 1, 7);
    writeBytes("PIC.GIF", plainGif(40, 30, pixels));
    std::string errors;
    ASSERT_EQ(runTool("PIC.GIF PICTURES/5.Z", &errors), 0) << errors;
    // The same source goes through the library in this process, so that pixels and palette can be
    // compared with the tool's result.
    ASSERT_EQ(convertPictureWithCode("PIC.GIF", "OWN.Z"), CONVERTED);
    Container byTool = readContainer("PICTURES/5.Z");
    Container own = readContainer("OWN.Z");
    ASSERT_TRUE(byTool.valid);
    EXPECT_EQ(byTool.pixels, own.pixels);
    EXPECT_EQ(byTool.palette, own.palette);
    EXPECT_EQ(byTool.pixels, pixels);

    struct Case {
        std::string arguments;
        int code;
        const char* says;
    };
    // The signature is right but nothing follows it, so the size of the picture cannot be read.
    writeBytes("BAD.GIF", {'G', 'I', 'F', '8', '9', 'a'});
    Bytes jpeg = encodedWithStb(true, 40, 30, 3, ramp(3 * 40 * 30, 1, 3));
    writeBytes("CUT.JPG", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)));
    // An 8000 x 8000 PNG of 16-bit samples: 768 MB to decode.
    writeBytes("HUGE.PNG", zeroPng(8000, 8000, 16, 2, false, 1000));
    // The last three rows aim at PICTURES/5.Z, which the successful run above has filled. In the
    // third row the parent of the target is an ordinary file, so no folder can be made there.
    const Case failures[] = {
        {"PIC.XYZ OUT.Z", CONVERSION_UNKNOWN_EXTENSION, "extension"},
        {"MISSING.GIF OUT.Z", CONVERSION_SOURCE_UNREADABLE, "cannot be opened"},
        {"PIC.GIF PIC.GIF/OUT.Z", CONVERSION_TARGET_UNCREATABLE, "cannot be created"},  // a missing folder would be made
        {"BAD.GIF PICTURES/5.Z", CONVERSION_HEADER_REFUSED, "header is refused"},
        {"CUT.JPG PICTURES/5.Z", CONVERSION_HEADER_REFUSED, "the file ends early"},
        {"HUGE.PNG PICTURES/5.Z", CONVERSION_HEADER_REFUSED, "decoding it would take more"},
    };
    for (const Case& c : failures) {
        // The exit status is 1 for each of these failures; the result code itself is found only in
        // the error text.
        EXPECT_EQ(runTool(c.arguments, &errors), 1) << c.arguments;
        EXPECT_NE(errors.find("code " + std::to_string(c.code)), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    }
    EXPECT_TRUE(readContainer("PICTURES/5.Z").valid) << "the failed run kept the picture";
    // With the target left out, only a non-zero exit and a usage message are asked for, not a
    // particular status.
    EXPECT_NE(runTool("ONLY.GIF", &errors), 0);
    EXPECT_NE(errors.find("usage"), std::string::npos);
}

}  // namespace
