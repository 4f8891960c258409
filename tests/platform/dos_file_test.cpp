// DOS files on a temporary folder: names found whatever their case, handles
// and failures, reads, writes and seeks, renames, links, the two fault
// injections (the write limit and the hook on every change), and the hook
// told when a change has reached the folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_file.h"

#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a scratch folder holding Data/Level.DAT with the five bytes "level". Mixed case
// in both names lets tests reach them through other spellings. Files are prepared and checked
// through the host's own file functions, so the DOS calls are not judged by themselves alone.
class DosFileTest : public ScratchFolderTest {
protected:
    void SetUp() override {
        // A fatal failure inside the helper would only return from the helper. The wrapper ends
        // SetUp as well, so no files are created outside the scratch folder.
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_dos_"));
        fs::create_directory("Data");
        writeHostFile("Data/Level.DAT", "level");
    }
    // Runs even when a test stopped at a failed ASSERT. Handles, the write limit and both hooks
    // outlive a test, so they are reset here or they would affect the next one; files are closed
    // before the folder is left.
    void TearDown() override {
        dosCloseAll();
        dosSetWriteLimit(-1);
        dosSetChangeHook(nullptr);
        dosSetSavedHook(nullptr);
        leaveScratchFolder();
    }
    // Goes past the DOS layer, so neither the write limit nor the hooks apply and the name is used
    // exactly as given. The temporary stream closes at the end of the statement, so the text is in
    // the file before the next line runs.
    static void writeHostFile(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Returns up to 64 bytes of the file, or a marker text that tells a failed open from a failed
    // read. The count from dosRead sets the length, as the buffer has no terminator.
    static std::string readAll(const char* name) {
        int h = dosOpen(name, DOS_READ);
        if (h < 0) return "<no open>";
        char buffer[64];
        int32_t n = dosRead(h, buffer, sizeof buffer);
        dosClose(h);
        return n < 0 ? "<no read>" : std::string(buffer, n);
    }
};

TEST_F(DosFileTest, NamesFindExistingEntriesWhateverTheirCase) {
    std::string absolute = folder.string() + "\\DATA\\level.dat";
    for (char& c : absolute) if (c == '/') c = '\\';
    // The spellings differ in case, slash direction, a drive prefix, doubled separators and "."
    // parts, and all must lead to the same file.
    for (const char* name : {"DATA\\LEVEL.DAT", "data/level.dat", "C:Data\\Level.DAT",
                             "Data\\\\LEVEL.dat", "./data/./Level.dat", absolute.c_str()}) {
        EXPECT_EQ(readAll(name), "level") << name;
    }
    EXPECT_STREQ(dosHostPath("DATA\\LEVEL.DAT"), "Data/Level.DAT");
    // Parts that exist take the host's spelling, here Data, while a last part that does not exist
    // keeps the case it was asked for.
    EXPECT_STREQ(dosHostPath("data\\NEW.TXT"), "Data/NEW.TXT");
    EXPECT_TRUE(dosFileExists("DATA\\LEVEL.DAT"));
    EXPECT_FALSE(dosFileExists("DATA"));  // a folder is no file
    EXPECT_FALSE(dosFileExists("DATA\\OTHER.DAT"));

    // An exact match wins over one that differs in case.
    writeHostFile("abc", "lower");
    // The two names can only exist side by side on a host file system that tells case apart.
    writeHostFile("ABC", "upper");
    EXPECT_EQ(readAll("ABC"), "upper");
    EXPECT_EQ(readAll("abc"), "lower");
}

TEST_F(DosFileTest, CreateKeepsTheNameAsWrittenAndNeedsTheFolder) {
    int h = dosCreate("data\\NewFile.Txt");
    // Handles 0 to 4 are the standard devices in DOS, so the first file gets 5.
    ASSERT_GE(h, 5);
    EXPECT_EQ(dosWrite(h, "abc", 3), 3);
    EXPECT_EQ(dosClose(h), 0);
    EXPECT_EQ(readText("Data/NewFile.Txt"), "abc");

    EXPECT_EQ(dosCreate("MISSING\\X.DAT"), -1);
    EXPECT_FALSE(fs::exists("MISSING"));
    EXPECT_EQ(dosOpen("NOFILE.DAT", DOS_READ), -1);
    EXPECT_EQ(dosOpen("NOFILE.DAT", DOS_READ_WRITE), -1);  // opening never creates
    EXPECT_FALSE(fs::exists("NOFILE.DAT"));

    // Creating over an existing file truncates it and keeps its host name.
    h = dosCreate("DATA\\LEVEL.DAT");
    ASSERT_GE(h, 5);
    dosClose(h);
    // The size shows the truncation, and the missing upper-case name shows that no second file was
    // made beside the old one.
    EXPECT_EQ(fs::file_size("Data/Level.DAT"), 0u);
    EXPECT_FALSE(fs::exists("Data/LEVEL.DAT"));
}

TEST_F(DosFileTest, HandlesAndFailures) {
    int a = dosOpen("DATA\\LEVEL.DAT", DOS_READ);
    int b = dosOpen("DATA\\LEVEL.DAT", DOS_READ);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(dosClose(a), 0);
    // A handle is free once closed, so closing it again fails instead of reporting success.
    EXPECT_EQ(dosClose(a), -1);
    EXPECT_EQ(dosOpen("DATA\\LEVEL.DAT", DOS_READ), 5);  // the lowest free handle again

    char buffer[4];
    EXPECT_EQ(dosWrite(b, "x", 1), -1);  // opened for reading
    EXPECT_EQ(dosRead(99, buffer, 1), -1);
    // Handle 4 lies just below the first file handle, and 99 was never given out.
    EXPECT_EQ(dosRead(4, buffer, 1), -1);
    EXPECT_EQ(dosRead(b, buffer, -1), -1);
    // Neither an unknown origin nor a position before the start is accepted.
    EXPECT_EQ(dosSeek(b, 0, 3), -1);
    EXPECT_EQ(dosSeek(b, -1, DOS_SEEK_SET), -1);
    EXPECT_EQ(dosOpen("DATA\\LEVEL.DAT", 3), -1);
    EXPECT_EQ(dosOpen("DATA", DOS_READ), -1);  // folders do not open
    EXPECT_EQ(dosOpen("", DOS_READ), -1);
    EXPECT_EQ(dosClose(99), -1);
}

TEST_F(DosFileTest, ReadWriteSeekAndTruncateByEmptyWrite) {
    int h = dosCreate("FILE.BIN");
    ASSERT_GE(h, 5);
    EXPECT_EQ(dosWrite(h, "0123456789", 10), 10);
    EXPECT_EQ(dosSeek(h, 0, DOS_SEEK_END), 10);
    EXPECT_EQ(dosSeek(h, 4, DOS_SEEK_SET), 4);
    char buffer[8] = {};
    EXPECT_EQ(dosRead(h, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "456");
    // The read of three bytes from 4 left the position at 7, so two back is 5.
    EXPECT_EQ(dosSeek(h, -2, DOS_SEEK_CUR), 5);
    // Writing zero bytes cuts the file at the current position, as in DOS. The ten bytes become
    // "01234", which the seek to the end confirms.
    EXPECT_EQ(dosWrite(h, "", 0), 0);
    EXPECT_EQ(dosSeek(h, 0, DOS_SEEK_END), 5);
    EXPECT_EQ(dosSeek(h, 0, DOS_SEEK_SET), 0);
    EXPECT_EQ(dosRead(h, buffer, 8), 5);  // a short read at the end
    EXPECT_EQ(dosRead(h, buffer, 8), 0);
    dosClose(h);

    h = dosOpen("file.bin", DOS_WRITE);
    ASSERT_GE(h, 5);
    // Opening for writing does not truncate: "ab" replaces the first two of five bytes and "234"
    // stays.
    EXPECT_EQ(dosWrite(h, "ab", 2), 2);
    EXPECT_EQ(dosRead(h, buffer, 1), -1);  // opened for writing
    dosClose(h);
    EXPECT_EQ(readText("FILE.BIN"), "ab234");
}

TEST_F(DosFileTest, RenameRefusesAnExistingTargetReplaceDoesNot) {
    writeHostFile("new.lvl", "new");
    writeHostFile("Old.LVL", "old");
    // The target is found although its case differs, so the rename is refused and both files keep
    // their contents.
    EXPECT_EQ(dosRename("NEW.LVL", "OLD.LVL"), -1);
    EXPECT_EQ(readText("new.lvl"), "new");
    EXPECT_EQ(readText("Old.LVL"), "old");

    EXPECT_EQ(dosReplace("NEW.LVL", "OLD.LVL"), 0);
    EXPECT_FALSE(fs::exists("new.lvl"));
    EXPECT_EQ(readText("Old.LVL"), "new");  // in the place of the old one, name kept
    // The source went away with the first replace, so repeating it fails.
    EXPECT_EQ(dosReplace("NEW.LVL", "OLD.LVL"), -1);

    EXPECT_EQ(dosRename("old.lvl", "DATA\\Moved.Lvl"), 0);
    EXPECT_EQ(readText("Data/Moved.Lvl"), "new");
    EXPECT_EQ(dosRename("DATA\\MOVED.LVL", "NOWHERE\\X.LVL"), -1);

    EXPECT_EQ(dosDelete("data\\moved.lvl"), 0);
    EXPECT_FALSE(fs::exists("Data/Moved.Lvl"));
    EXPECT_EQ(dosDelete("data\\moved.lvl"), -1);
    // Deleting applies to files only; the folder is refused.
    EXPECT_EQ(dosDelete("DATA"), -1);
}

TEST_F(DosFileTest, WriteLimitCutsWritesShort) {
    int h = dosCreate("FULL.DAT");
    ASSERT_GE(h, 5);
    dosSetWriteLimit(5);
    EXPECT_EQ(dosWrite(h, "abc", 3), 3);
    // Three of the five allowed bytes are used, so only "de" of the four is written. A full disk
    // shows as a short count, not as -1, and callers have to compare the count with what they
    // asked for.
    EXPECT_EQ(dosWrite(h, "defg", 4), 2);
    EXPECT_EQ(dosWrite(h, "h", 1), 0);
    dosSetWriteLimit(0);
    EXPECT_EQ(dosWrite(h, "i", 1), 0);
    dosSetWriteLimit(-1);
    // A limit of -1 lifts the restriction. The cut writes moved the position only by what was
    // stored, so "jk" follows "abcde" directly.
    EXPECT_EQ(dosWrite(h, "jk", 2), 2);
    dosClose(h);
    EXPECT_EQ(readText("FULL.DAT"), "abcdejk");
}

}  // namespace

namespace {

TEST_F(DosFileTest, CreateNewReplacesAStaleCopyAndNeverWritesThroughALink) {
    writeHostFile("victim.txt", "keep me");
    fs::create_symlink("victim.txt", "SCORES.HI$");
    // The link itself must give way to a new file. Opening through it would have emptied
    // victim.txt, which is read back below.
    int h = dosCreateNew("scores.hi$");
    ASSERT_GE(h, 5);
    EXPECT_EQ(dosWrite(h, "new", 3), 3);
    EXPECT_EQ(dosFlush(h), 0);
    dosClose(h);
    EXPECT_FALSE(fs::is_symlink("SCORES.HI$"));
    EXPECT_EQ(readText("SCORES.HI$"), "new");
    EXPECT_EQ(readText("victim.txt"), "keep me");

    h = dosCreateNew("SCORES.HI$");  // a stale copy is replaced, not appended to
    ASSERT_GE(h, 5);
    dosClose(h);
    EXPECT_EQ(readText("SCORES.HI$"), "");
    // A folder in the way is refused rather than replaced.
    EXPECT_EQ(dosCreateNew("DATA"), -1);
    EXPECT_EQ(dosFlush(99), -1);
}

TEST_F(DosFileTest, OpeningAFifoFailsAtOnceInsteadOfWaiting) {
    // Opening a FIFO normally waits until the other end is opened as well. No other process does
    // that here, so a plain open would hang the test instead of failing.
    ASSERT_EQ(mkfifo("PIPE.GIF", 0600), 0);
    EXPECT_EQ(dosOpen("pipe.gif", DOS_READ), -1);
    EXPECT_EQ(dosOpen("PIPE.GIF", DOS_WRITE), -1);
}

TEST_F(DosFileTest, NamesLinksAndFolderListings) {
    fs::create_symlink("NOWHERE", "Dangling");
    // The link points at nothing, so looking through it finds no file, yet a new file or folder
    // could not take that name.
    EXPECT_TRUE(dosNameExists("DANGLING"));   // no file, but the name is taken
    EXPECT_FALSE(dosFileExists("DANGLING"));
    EXPECT_TRUE(dosNameExists("data"));
    EXPECT_FALSE(dosNameExists("MISSING"));

    ASSERT_EQ(dosLink("DATA\\LEVEL.DAT", "DATA\\Second.DAT"), 0);
    EXPECT_EQ(readText("Data/Second.DAT"), "level");
    EXPECT_EQ(dosLink("DATA\\LEVEL.DAT", "DATA\\SECOND.DAT"), -1);  // taken
    EXPECT_EQ(dosLink("DATA", "OTHER"), -1);                           // not a file
    EXPECT_EQ(dosLink("MISSING", "OTHER"), -1);

    ASSERT_EQ(dosMakeFolder("DATA\\Inner"), 0);
    for (const char* taken : {"data\\INNER", "DATA\\LEVEL.DAT", "DANGLING"})
        EXPECT_EQ(dosMakeFolder(taken), -1) << taken;
    EXPECT_EQ(dosMakeFolder("MISSING\\INNER"), -1);
    std::vector<std::string> names;
    // The callback takes a context pointer, so the lambda captures nothing and reaches the vector
    // through that argument.
    auto collect = [](const char* name, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(name);
        dosDelete((std::string("DATA\\") + name).c_str());  // the visitor may delete what it sees
    };
    // The count covers files and folders alike. Inner is listed but survives, because dosDelete
    // refuses folders.
    EXPECT_EQ(dosListFolder("data", collect, &names), 3);
    // The order of a folder listing is not fixed, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Inner", "Level.DAT", "Second.DAT"}));
    EXPECT_FALSE(fs::exists("Data/Level.DAT"));
    EXPECT_TRUE(fs::is_directory("Data/Inner"));
    EXPECT_EQ(dosListFolder("MISSING", collect, &names), -1);
}

// The change hook sees every change and can refuse each; reads are no change.
TEST_F(DosFileTest, TheChangeHookCanRefuseEveryChange) {
    // Static because the hook is a lambda without captures and can use only variables that need no
    // capturing.
    static std::vector<DosChange> seen;
    static bool allow = true;
    seen.clear();
    dosSetChangeHook([](DosChange change) {
        seen.push_back(change);
        return allow;
    });
    // The refusing round comes first and must leave the folder as it was, since the second round
    // needs Level.DAT and the unused names. Reversed, the file would already have been renamed and
    // deleted.
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        allow = allowed;
        seen.clear();
        int created = dosCreate("A.DAT");
        int fresh = dosCreateNew("B.DAT");
        EXPECT_EQ(created >= 0, allowed);
        EXPECT_EQ(fresh >= 0, allowed);
        // In the refusing round nothing could be created, so an existing file is opened instead;
        // opening is no change and passes the hook.
        int h = allowed ? created : dosOpen("DATA\\LEVEL.DAT", DOS_READ_WRITE);
        ASSERT_GE(h, 0);
        EXPECT_EQ(dosWrite(h, "x", 1), allowed ? 1 : -1);
        EXPECT_EQ(dosFlush(h), allowed ? 0 : -1);
        char byte;
        dosSeek(h, 0, DOS_SEEK_SET);
        EXPECT_GE(dosRead(h, &byte, 1), 0);
        dosClose(h);
        if (fresh >= 0) dosClose(fresh);
        EXPECT_EQ(dosLink("DATA\\LEVEL.DAT", "C.DAT"), allowed ? 0 : -1);
        EXPECT_EQ(dosRename("DATA\\LEVEL.DAT", "D.DAT"), allowed ? 0 : -1);
        // When changes are allowed the file travels from Level.DAT to D.DAT to E.DAT and is then
        // deleted. When they are refused it is still under its first name, so each call names the
        // file where it really is.
        EXPECT_EQ(dosReplace(allowed ? "D.DAT" : "DATA\\LEVEL.DAT", "E.DAT"), allowed ? 0 : -1);
        EXPECT_EQ(dosDelete(allowed ? "E.DAT" : "DATA\\LEVEL.DAT"), allowed ? 0 : -1);
        EXPECT_EQ(dosMakeFolder("Made"), allowed ? 0 : -1);
        // The same nine entries are expected in both rounds, as the hook is asked before the
        // outcome is known. Replacing counts as a rename and making a folder as a create; the
        // seek, read and closes add nothing.
        EXPECT_EQ(seen, (std::vector<DosChange>{DOS_CHANGE_CREATE, DOS_CHANGE_CREATE, DOS_CHANGE_WRITE,
                                                DOS_CHANGE_FLUSH, DOS_CHANGE_LINK, DOS_CHANGE_RENAME,
                                                DOS_CHANGE_RENAME, DOS_CHANGE_DELETE, DOS_CHANGE_CREATE}));
    }
    EXPECT_EQ(readText("A.DAT"), "x");
    // The link made before the deletion still holds the contents, because both names referred to
    // the same file.
    EXPECT_EQ(readText("C.DAT"), "level");
    EXPECT_TRUE(fs::is_directory("Made"));
}

// The saved hook hears of each change once it is in the folder: a written
// file flushed or closed, a rename, replace, delete, link or new folder; not
// of reads, nor of changes that failed or were refused.
TEST_F(DosFileTest, TheSavedHookIsToldOfEveryFinishedChangeOnly) {
    static int told = 0;
    told = 0;
    dosSetSavedHook([] { ++told; });
    // Returns how many times the hook ran during one action, so the checks do not depend on the
    // running total.
    auto toldBy = [](auto change) {
        int before = told;
        change();
        return told - before;
    };
    int reading = dosOpen("DATA\\LEVEL.DAT", DOS_READ);
    ASSERT_GE(reading, 0);
    char byte;
    EXPECT_EQ(toldBy([&] { dosRead(reading, &byte, 1); }), 0);
    EXPECT_EQ(toldBy([&] { dosClose(reading); }), 0) << "a read is no change";

    int writing = dosCreate("NEW.DAT$");
    ASSERT_GE(writing, 0);
    EXPECT_EQ(toldBy([&] { dosWrite(writing, "abc", 3); }), 0) << "not in the folder before a flush";
    // The flush brings the written bytes into the folder and is reported. The close that follows
    // has nothing left to save and stays silent.
    EXPECT_EQ(toldBy([&] { dosFlush(writing); }), 1);
    EXPECT_EQ(toldBy([&] { dosClose(writing); }), 0) << "nothing written since the flush";
    EXPECT_EQ(toldBy([&] { dosRename("NEW.DAT$", "NEW.DAT"); }), 1);
    EXPECT_EQ(toldBy([&] { dosRename("MISSING.DAT", "OTHER.DAT"); }), 0) << "a failed rename";

    writing = dosOpen("NEW.DAT", DOS_READ_WRITE);
    // Written without a flush, so the close is what finishes the change and has to report it.
    dosWrite(writing, "d", 1);
    EXPECT_EQ(toldBy([&] { dosClose(writing); }), 1) << "a written file closed";
    EXPECT_EQ(toldBy([&] { dosReplace("NEW.DAT", "DATA\\LEVEL.DAT"); }), 1);
    EXPECT_EQ(toldBy([&] { dosLink("DATA\\LEVEL.DAT", "LINKED.DAT"); }), 1);
    EXPECT_EQ(toldBy([&] { dosMakeFolder("Made"); }), 1);
    EXPECT_EQ(toldBy([&] { dosDelete("LINKED.DAT"); }), 1);

    // From here each change is refused before it happens, so the saved hook, still set, must not
    // be told.
    dosSetChangeHook([](DosChange) { return false; });
    EXPECT_EQ(toldBy([&] { dosDelete("DATA\\LEVEL.DAT"); }), 0) << "a refused delete";
}

}  // namespace
