// Level packs: made from a game folder with only the pictures of its
// levels, read back the same; a stranger's pack refused whole, with its
// reason, for every kind of harm a zip archive can carry, nothing installed
// and nothing outside the packs' folder touched; an installed pack replaced
// whole (its scores kept) with and without the host's swap of two folders.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/level_pack.h"
#include "platform/dos_file.h"

#include "support/pack_fixture.h"
#include "support/scratch_folder.h"

namespace {

using namespace pack_fixture;

// Collects what a read delivers.
int collect(const std::string& name, const std::vector<uint8_t>& bytes, void* context) {
    (*static_cast<std::map<std::string, Bytes>*>(context))[name] = bytes;
    return PACK_OK;
}

// Every test of this fixture works in a scratch folder of its own, which is why the paths in the
// tests are relative.
class LevelPacks : public ScratchFolderTest {
protected:
    // A fatal failure inside the helper returns only from the helper. The macro passes it on, so
    // that gtest skips the test body instead of running it in the wrong folder.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_packs_")); }
    void TearDown() override {
        // The replacing test turns this switch on. It is put back here rather than at the end of
        // that test, because a failed ASSERT leaves the test early and a later test would still
        // find the exchange refused.
        dosRefuseExchange(false);
        leaveScratchFolder();
    }
};

TEST_F(LevelPacks, APackHoldsTheFoldersLevelsAndOnlyTheirPicturesAndReadsBackTheSame) {
    // Three levels and a record left behind by a deleted fourth; picture 5
    // belongs to no level, level 2 has none, level 3 a companion too.
    makeGameFolder("designer", 3, {1, 3, 5}, {3}, 1);
    fs::create_directories("out");
    PackInfo info;
    info.title = "Kitchen tiles";
    info.author = "Ada";
    PackReport report;
    ASSERT_EQ(makePack("designer", "out/kitchen.pairpix", info, &report), PACK_OK) << report.message;
    EXPECT_EQ(report.levels, 3);
    // The companion counts too: 1.Z, 3.Z and 3.ZDX make three, while 5.Z is left out.
    EXPECT_EQ(report.pictures, 3);

    std::map<std::string, Bytes> files;
    ASSERT_EQ(readPackFile("out/kitchen.pairpix", collect, &files, &report), PACK_OK) << report.message;
    std::vector<std::string> names;
    // The map hands out its keys sorted, so the list below checks which files the pack holds and
    // not their order in the archive.
    for (const auto& [name, bytes] : files) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"PACK.TXT", "PICTURES/1.Z", "PICTURES/3.Z", "PICTURES/3.ZDX",
                                               "RESOURCE.LVL"}));
    EXPECT_EQ(files["RESOURCE.LVL"], levelFileBytes(3)) << "the stale record stays behind";
    EXPECT_EQ(files["PICTURES/3.Z"], readBytes("designer/PICTURES/3.Z"));
    EXPECT_EQ(files["PICTURES/3.ZDX"], readBytes("designer/PICTURES/3.ZDX"));
    EXPECT_EQ(report.info.title, "Kitchen tiles");
    EXPECT_EQ(report.info.author, "Ada");
    // The version was not set above, yet it must not read back empty.
    EXPECT_FALSE(report.info.version.empty());

    // The same folder gives the same file.
    ASSERT_EQ(makePack("designer", "out/again.pairpix", info, &report), PACK_OK);
    // Equality byte for byte means that nothing may enter the archive that differs between two
    // runs, such as the time of making.
    EXPECT_EQ(readBytes("out/again.pairpix"), readBytes("out/kitchen.pairpix"));

    // Unpacked, it is a folder of the same files; not over one that has some.
    ASSERT_EQ(unpackPack("out/kitchen.pairpix", "played", &report), PACK_OK) << report.message;
    Snapshot unpacked = snapshot("played");
    // Five files and the PICTURES/ folder, which the snapshot counts as an entry of its own.
    EXPECT_EQ(unpacked.size(), 6u) << describe(unpacked);
    EXPECT_EQ(unpacked["PICTURES/1.Z"], files["PICTURES/1.Z"]);
    // The target now has files, so the call must fail before it changes any of them; the snapshot
    // after it is compared with the one taken before.
    EXPECT_EQ(unpackPack("out/kitchen.pairpix", "played", &report), PACK_WRITE_FAILED);
    EXPECT_EQ(snapshot("played"), unpacked);
}

// The harm is added step by step on one folder, so the order of the steps matters: the title is
// put right before the picture is cut, or the bad title would still be the reason given.
TEST_F(LevelPacks, APackIsNotMadeOfWhatNoPackMayHold) {
    makeGameFolder("designer", 2, {1, 2});
    PackInfo info;
    PackReport report;
    EXPECT_EQ(makePack("designer", "none.pairpix", info, &report), PACK_BAD_INFO) << "a pack needs a title";
    info.title = "Bell\a";
    EXPECT_EQ(makePack("designer", "none.pairpix", info, &report), PACK_BAD_INFO);
    info.title = "Fine";
    // A picture that is whole except for its last byte, the smallest cut there is.
    Bytes cut = picture(8, 5, 2);
    cut.resize(cut.size() - 1);
    writeBytes("designer/PICTURES/2.Z", cut);
    EXPECT_EQ(makePack("designer", "none.pairpix", info, &report), PACK_BAD_PICTURE);
    EXPECT_NE(report.message.find("2.Z"), std::string::npos) << report.message;
    fs::remove("designer/RESOURCE.LVL");
    // Picture 2 is still cut short here, so this result also shows that the level file is judged
    // before the pictures.
    EXPECT_EQ(makePack("designer", "none.pairpix", info, &report), PACK_BAD_LEVELS);
    // One check at the end covers all four failed calls, as they share the output name and nothing
    // removes it in between.
    EXPECT_FALSE(fs::exists("none.pairpix"));
}

// ---- A stranger's pack ----

struct Refusal {
    const char* what;
    // Called without a test for null, so every row has to supply it, whereas patch may be nullptr.
    std::function<void(std::vector<ZipItem>&)> change;  // on the items of a valid pack of two levels
    // Makes archives the zip writer would not write itself. In the CRC row the level file is
    // stored uncompressed, so that the flipped byte spoils only the checksum and not a compressed
    // stream, which could fail for another reason.
    std::function<void(Bytes&)> patch;                  // then on the archive's bytes
    // Expected from reading and from installing alike.
    int result;
    const char* reason;  // a part of the message
};

// A long run of equal bytes compresses to very little, so a small archive can unpack to 40 MiB.
Bytes zeros(size_t count) { return Bytes(count, 0); }

void add(std::vector<ZipItem>& items, const std::string& name, const std::string& text) { items.push_back(item(name, text)); }

// Relies on PACK.TXT being the second of the valid items.
void setInfo(std::vector<ZipItem>& items, const std::string& text) { items[1] = item("PACK.TXT", text); }

// Each row spoils one thing in a fresh set of valid items. The rows address these by index: 0 is
// the level file, 1 PACK.TXT, 2 picture 1 and 3 picture 2. A change of that order in the fixture
// would make rows spoil the wrong file.
std::vector<Refusal> refusals() {
    return {
        {"a name that climbs out", [](auto& items) { add(items, "../escaped", "x"); }, nullptr, PACK_BAD_ENTRY,
         "leaves the pack's folder"},
        {"a name that climbs out from a folder", [](auto& items) { add(items, "PICTURES/../../escaped", "x"); }, nullptr,
         PACK_BAD_ENTRY, "leaves the pack's folder"},
        {"an absolute name", [](auto& items) { add(items, "/tmp/pairpix_pack_escape", "x"); }, nullptr,
         PACK_BAD_ENTRY, "absolute path"},
        {"a drive letter", [](auto& items) { add(items, "C:PACK.TXT", "x"); }, nullptr, PACK_BAD_ENTRY, "absolute path"},
        {"a backslash", [](auto& items) { items[2].name = "PICTURES\\1.Z"; }, nullptr, PACK_BAD_ENTRY, "backslash"},
        {"a link", [](auto& items) { items[3].link = true; }, nullptr, PACK_BAD_ENTRY, "symbolic link"},
        {"a level file twice in two cases", [](auto& items) { items.push_back(item("resource.lvl", levelFileBytes(2))); },
         nullptr, PACK_BAD_ENTRY, "appears twice"},
        {"a picture twice in two cases", [](auto& items) { items.push_back(item("pictures/1.z", picture(8, 5, 1))); },
         nullptr, PACK_BAD_ENTRY, "appears twice"},
        {"a file no pack holds", [](auto& items) { add(items, "README.txt", "hello"); }, nullptr, PACK_BAD_ENTRY,
         "no file of a level pack"},
        {"a picture number with a leading zero", [](auto& items) { items[2].name = "PICTURES/01.Z"; }, nullptr,
         PACK_BAD_ENTRY, "no file of a level pack"},
        {"a control character in a name", [](auto& items) { items[2].name = "PICTURES/1.Z\n"; }, nullptr,
         PACK_BAD_ENTRY, "characters no pack uses"},
        {"a picture that unpacks to 40 MiB", [](auto& items) { items[2].bytes = zeros(40u << 20); }, nullptr,
         PACK_TOO_LARGE, "more than"},
        {"a picture whose header hides its 40 MiB",
         [](auto& items) {
             // The huge picture goes first so that its local header starts at byte 0 of the
             // archive, where the patch below expects it. The insertion moves the valid picture 1
             // from index 2 to 3, and that one is then erased, or the name would appear twice.
             items.insert(items.begin(), item("PICTURES/1.Z", zeros(40u << 20)));
             items.erase(items.begin() + 3);
         },
         [](Bytes& zip) {
             // Both headers now claim 70000 bytes while the data unpacks to 41943040. A check of
             // the declared size alone would let this pass, so the refusal has to come while the
             // bytes are being unpacked.
             putLittle32(zip, 22, 70000);  // the local header's size, then the central record's
             putLittle32(zip, signatures(zip, CENTRAL_RECORD)[0] + 24, 70000);
         },
         PACK_TOO_LARGE, "more bytes than"},
        {"no level file", [](auto& items) { items.erase(items.begin()); }, nullptr, PACK_BAD_LEVELS, "holds no RESOURCE.LVL"},
        {"a level file cut short",
         [](auto& items) {
             Bytes cut = levelFileBytes(2);
             // The file starts with its level count, so this raises the count from 2 to 5 and
             // leaves the two records as they are.
             cut[0] = 5;
             items[0].bytes = cut;
         },
         nullptr, PACK_BAD_LEVELS, "says 5 levels but holds only 2"},
        {"a level file of no levels", [](auto& items) { items[0].bytes = levelFileBytes(0); }, nullptr, PACK_BAD_LEVELS,
         "holds no levels"},
        {"a level with a tile code no board has",
         [](auto& items) { items[0].bytes[LEVEL_COUNT_SIZE + LEVEL_LAYOUT_OFFSET + 3] = 77; }, nullptr,
         PACK_BAD_LEVELS, "tile code 77"},
        {"a CRC error", [](auto& items) { items[0].stored = true; },
         [](Bytes& zip) { zip[firstEntryData(zip) + 40] ^= 0x5A; }, PACK_DAMAGED, "CRC"},
        {"more pictures than levels", [](auto& items) { items.push_back(item("PICTURES/3.Z", picture(8, 5, 3))); },
         nullptr, PACK_BAD_PICTURE, "belongs to no level"},
        {"a picture cut short", [](auto& items) { items[3].bytes.resize(items[3].bytes.size() - 1); }, nullptr,
         PACK_BAD_PICTURE, "cut short"},
        {"a picture too wide", [](auto& items) { items[3].bytes = picture(3001, 2, 9); }, nullptr, PACK_BAD_PICTURE,
         "1 to 3000 a side"},
        {"a PACK.TXT of a megabyte", [](auto& items) { setInfo(items, "title: big\n" + std::string(1u << 20, '#')); },
         nullptr, PACK_TOO_LARGE, "PACK.TXT unpacks to"},
        {"no PACK.TXT", [](auto& items) { items.erase(items.begin() + 1); }, nullptr, PACK_BAD_INFO, "holds no PACK.TXT"},
        {"no title", [](auto& items) { setInfo(items, "author: someone\n"); }, nullptr, PACK_BAD_INFO, "no title"},
        {"a terminal's escape in the title", [](auto& items) { setInfo(items, "title: \x1b[31mred\n"); }, nullptr,
         PACK_BAD_INFO, "control character"},
        {"a mark that turns the title round", [](auto& items) { setInfo(items, "title: abc\xE2\x80\xAEgpj.exe\n"); },
         nullptr, PACK_BAD_INFO, "turns the direction"},
        {"a title that is no UTF-8", [](auto& items) { setInfo(items, "title: caf\xC3\x28\n"); }, nullptr,
         PACK_BAD_INFO, "not valid UTF-8"},
        {"an over-long encoding of a slash", [](auto& items) { setInfo(items, "title: a\xC0\xAF" "b\n"); }, nullptr,
         PACK_BAD_INFO, "not valid UTF-8"},
        {"a title of 61 characters", [](auto& items) { setInfo(items, "title: " + std::string(61, 'x') + "\n"); },
         nullptr, PACK_BAD_INFO, "longer than 60"},
        {"a line that is no key: value", [](auto& items) { setInfo(items, "title: a\njust words\n"); }, nullptr,
         PACK_BAD_INFO, "line 2"},
        {"the title twice", [](auto& items) { setInfo(items, "title: a\ntitle: b\n"); }, nullptr, PACK_BAD_INFO,
         "twice"},
    };
}

TEST_F(LevelPacks, AStrangersPackIsRefusedWholeWithItsReasonAndNothingIsWritten) {
    fs::create_directories("home/packs");
    fs::create_directories("home/mine");
    // A folder beside the packs' folder, there to show that a refused pack leaves its neighbours
    // alone too.
    writeBytes("home/mine/RESOURCE.LVL", levelFileBytes(4));
    // Taken once for all cases, so anything a refused pack leaves behind fails its own case and
    // those after it.
    Snapshot before = snapshot("home");
    for (const Refusal& refusal : refusals()) {
        SCOPED_TRACE(refusal.what);
        std::vector<ZipItem> items = validItems(2);
        refusal.change(items);
        ASSERT_TRUE(writeZip("case.pairpix", items));
        // A std::function made from nullptr is empty and tests false.
        if (refusal.patch) {
            Bytes zip = readBytes("case.pairpix");
            refusal.patch(zip);
            writeBytes("case.pairpix", zip);
        }
        PackReport report;
        // Without a callback nothing is delivered, yet the verdict must be the same as that of the
        // install.
        EXPECT_EQ(readPackFile("case.pairpix", nullptr, nullptr, &report), refusal.result) << report.message;
        EXPECT_EQ(installPack("case.pairpix", "home/packs", "case", &report), refusal.result);
        EXPECT_NE(report.message.find(refusal.reason), std::string::npos) << report.message;
        EXPECT_EQ(snapshot("home"), before) << describe(snapshot("home"));
        // From home/packs/case the climbing names lead to home/packs/escaped, which the snapshot
        // would show. This line looks in the working folder as well.
        EXPECT_FALSE(fs::exists("escaped"));
        // The target of the absolute name lies outside the scratch folder, where no snapshot
        // reaches.
        EXPECT_FALSE(fs::exists("/tmp/pairpix_pack_escape"));
    }
    // The signature of a local header and nothing more: the right first bytes do not make an
    // archive without its central directory.
    writeBytes("case.pairpix", Bytes{'P', 'K', 3, 4, 0, 0});
    PackReport report;
    EXPECT_EQ(installPack("case.pairpix", "home/packs", "case", &report), PACK_UNREADABLE);
    EXPECT_NE(report.message.find("not a zip archive"), std::string::npos) << report.message;
    EXPECT_EQ(snapshot("home"), before);
}

// The counterpart of the refusals: the unchanged items install, so each refusal above is due to
// its row's change and not to a flaw in the fixture.
TEST_F(LevelPacks, TheValidPackOfTheRefusalsIsInstalled) {
    ASSERT_TRUE(writeZip("case.pairpix", validItems(2)));
    PackReport report;
    ASSERT_EQ(installPack("case.pairpix", "home/packs", "case", &report), PACK_OK) << report.message;
    Snapshot installed = snapshot("home/packs");
    EXPECT_EQ(installed.size(), 6u) << describe(installed);  // the folder, PICTURES/ and four files
    EXPECT_EQ(installed["case/PICTURES/2.Z"], picture(8, 5, 2));
}

// ---- Installing and replacing ----

TEST_F(LevelPacks, AnInstalledPackIsReplacedWholeAndKeepsItsScores) {
    for (bool swap : {true, false}) {
        SCOPED_TRACE(swap ? "the folders swapped in one step" : "the old folder renamed aside first");
        // Refusing the exchange forces the second way, in which the old folder is renamed aside.
        dosRefuseExchange(!swap);
        // Without this the second round would start with the first round's pack and scores in
        // place. The packs' folder goes too, so the install has to create it.
        fs::remove_all("home");
        ASSERT_TRUE(writeZip("first.pairpix", validItems(3, "First")));
        PackReport report;
        ASSERT_EQ(installPack("first.pairpix", "home/packs", "levels", &report), PACK_OK) << report.message;
        writeBytes("home/packs/levels/RESOURCE.HI", Bytes(380, 7));
        writeBytes("home/packs/levels/RESOURCE.Z", Bytes(5, 1));  // filled at play, not the pack's

        // One level after three, so that pictures 2 and 3 of the first pack would show up if the
        // folders were merged instead of replaced.
        ASSERT_TRUE(writeZip("second.pairpix", validItems(1, "Second")));
        ASSERT_EQ(installPack("second.pairpix", "home/packs", "levels", &report), PACK_OK) << report.message;
        Snapshot installed = snapshot("home/packs");
        std::string text = packText("Second");
        // The whole content of the packs' folder: of the old pack only RESOURCE.HI remains,
        // RESOURCE.Z is gone, and no working folder of the install is left beside it.
        Snapshot expected = {{"levels/", {}},
                             {"levels/PICTURES/", {}},
                             {"levels/PICTURES/1.Z", picture(8, 5, 1)},
                             {"levels/RESOURCE.LVL", levelFileBytes(1)},
                             {"levels/PACK.TXT", Bytes(text.begin(), text.end())},
                             {"levels/RESOURCE.HI", Bytes(380, 7)}};
        EXPECT_EQ(installed, expected) << describe(installed);

        std::vector<InstalledPack> listed = listInstalledPacks("home/packs");
        // An ASSERT, because the next lines read the first element.
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].name, "levels");
        EXPECT_EQ(listed[0].info.title, "Second");
        EXPECT_TRUE(packInstalled("home/packs", "levels"));
        EXPECT_FALSE(packInstalled("home/packs", "other"));
        // On disk this path does lead to the installed pack, so the answer must come from judging
        // the name and not only from looking for the folder.
        EXPECT_FALSE(packInstalled("home/packs", "../packs/levels"));

        // A refused pack of the same name leaves the installed one as it is.
        std::vector<ZipItem> bad = validItems(1);
        add(bad, "../../escaped", "x");
        ASSERT_TRUE(writeZip("bad.pairpix", bad));
        EXPECT_EQ(installPack("bad.pairpix", "home/packs", "levels", &report), PACK_BAD_ENTRY);
        EXPECT_EQ(snapshot("home/packs"), installed);
    }
}

// The folders' names tell how far an install got, and their level counts, 1 or 2, tell afterwards
// which copy survived.
TEST_F(LevelPacks, AnInstallCutShortIsFinishedOrUndoneByTheNextOne) {
    makeGameFolder("home/packs/.replaced-alone", 1, {1});   // renamed aside, then the program died
    makeGameFolder("home/packs/.replaced-kept", 1, {1});    // the new one was already in place
    makeGameFolder("home/packs/kept", 2, {});
    makeGameFolder("home/packs/.install-kept", 1, {1});     // half written
    recoverPackInstalls("home/packs");
    // No folder "alone" existed, so the copy set aside is renamed back.
    EXPECT_EQ(readBytes("home/packs/alone/RESOURCE.LVL"), levelFileBytes(1));
    // Two levels: the new folder stands, and neither the old copy nor the half-written one has
    // taken its place.
    EXPECT_EQ(readBytes("home/packs/kept/RESOURCE.LVL"), levelFileBytes(2));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("home/packs")) names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order. It does list names that start with a dot, so a
    // leftover working folder would appear here.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alone", "kept"}));
}

TEST(LevelPackNames, AFileNameGivesASafeFolderName) {
    // The suffix has to go before the leading dots: "...pairpix" becomes ".." and then nothing,
    // while the other order would leave "pairpix". Replacement works byte by byte, so the two
    // bytes of an accented letter give two dashes.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ada/Downloads/Kitchen Tiles.pairpix", "Kitchen-Tiles"},
        {"levels.PAIRPIX", "levels"},
        {"v1.2_final.pairpix", "v1.2_final"},
        {".hidden.pairpix", "hidden"},
        {"...pairpix", ""},
        {"..", ""},
        {"caf\xC3\xA9.pairpix", "caf--"},
        {"a\\b.pairpix", "a-b"},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(packNameOf(path), name) << path;
    EXPECT_TRUE(isPackName("Kitchen-Tiles"));
    // The empty name is refused, and packNameOf can return it. Refusing ".install-x" keeps pack
    // names apart from the install's own working folders.
    for (const char* bad : {"", ".install-x", "a/b", "..", "x.pairpix", "sp ace"}) EXPECT_FALSE(isPackName(bad)) << bad;
}

TEST(LevelPackInfo, PackTextReadsBackAsWritten) {
    // The literals are split because a hex escape takes in every hex digit that follows, and the
    // "c" and "e" after the accented letters would be read as part of it.
    PackInfo info{"Les tuiles d\xC3\xA9" "cal\xC3\xA9" "es", "A. N. Other", "Ten levels: easy, then hard", "1.0.0"};
    std::string text = formatPackInfo(info);
    PackInfo read;
    std::string message;
    ASSERT_EQ(parsePackInfo(Bytes(text.begin(), text.end()), &read, &message), PACK_OK) << message;
    EXPECT_EQ(read.title, info.title);
    // The description contains a colon itself, so a line has to be split at its first colon only.
    EXPECT_EQ(read.description, info.description);
    // Line ends of two characters, an empty line, an unknown key and spaces around a value: all
    // are accepted, and none may leave a trace in the values.
    std::string windows = "title: Crlf\r\n\r\nfuture: ignored\r\nauthor:  spaced  \r\n";
    ASSERT_EQ(parsePackInfo(Bytes(windows.begin(), windows.end()), &read, &message), PACK_OK) << message;
    EXPECT_EQ(read.title, "Crlf");
    EXPECT_EQ(read.author, "spaced");
    // The limit is inclusive, matching the refused title of 61 characters. An empty string means
    // no problem was found.
    EXPECT_EQ(packTextProblem(std::string(60, 'x'), 60), "");
    EXPECT_EQ(packTextProblem("\xF0\x9F\x98\x80 tiles", 60), "");  // four-byte characters count once
    // The bytes have the form of a valid three-byte sequence, so only a check of the value they
    // encode can refuse them.
    EXPECT_NE(packTextProblem("\xED\xA0\x80", 60), "");            // a UTF-16 surrogate
    // This is well-formed UTF-8 for U+009B, so it has to be refused as a control character and not
    // as a bad encoding.
    EXPECT_NE(packTextProblem("\xC2\x9B" "31m", 60), "");          // the one-byte escape of C1
}

}  // namespace
