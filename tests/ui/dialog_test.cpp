// Message boxes, labels, the entry fields and the free line editor, driven
// by scripted keys and clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "input/input.h"
#include "input/pointer.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "sound/speaker_effects.h"
#include "ui/bitmap.h"
#include "ui/dialog.h"
#include "ui/font.h"
#include "ui/scratch_buffer.h"
#include "ui/screen_driver.h"

#include "support/test_host.h"

namespace {

using Screen = std::vector<uint8_t>;

// The 64000 bytes are the whole 320 x 200 screen, so comparing two copies finds a stray pixel
// anywhere.
Screen screenCopy() { return Screen(displayMemory(), displayMemory() + 64000); }
uint8_t screenAt(int x, int y) { return displayMemory()[y * 320 + x]; }

// Every pixel a different-looking value, so that a misplaced restore shows.
void fillScreenWithPattern() {
    // The values stay within 0..96, clear of the box colours 180, 182, 223 and 226. A step to the
    // right adds 7 and a step down adds 3 (mod 97), so a restore that is off by one pixel differs.
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) displayMemory()[y * 320 + x] = static_cast<uint8_t>((x * 7 + y * 3) % 97);
}

// Keys as the test enters them: a character, or one of the named keys.
enum : int { ENTER = 256, ESC, BACKSPACE, LEFT, F1 };

void enterKeys(const std::vector<int>& keys) {
    for (int key : keys) {
        // The named keys start at 256, above any character code, so one int can hold either kind.
        switch (key) {
            case ENTER: enterKey(SCAN_ENTER, 13); break;
            case ESC: enterKey(SCAN_ESC, 27); break;
            case BACKSPACE: enterKey(SCAN_BACKSPACE, 8); break;
            // Cursor and function keys carry no character, so only the scan code tells them apart.
            case LEFT: enterKey(SCAN_LEFT, 0); break;
            case F1: enterKey(SCAN_F1, 0); break;
            default: enterCharacter(static_cast<char>(key)); break;
        }
    }
}

std::vector<int> typed(const std::string& text) { return std::vector<int>(text.begin(), text.end()); }

// The divisor of timer channel 2 as read back: the last tone's, or 0 (the
// power-on count) when none sounded since clearSpeaker.
int timerDivisor() {
    // Channel 2 delivers its 16-bit value through one port, low byte first, so the two reads must
    // stay a pair in this order. 1988 is 0x07C4: 196 comes first, then 7, and 7 * 256 + 196 =
    // 1988.
    int low = speakerPortRead(0x42);
    int high = speakerPortRead(0x42);
    return high << 8 | low;
}
// The PC timer counts at about 1193182 Hz, and 1193182 / 600 = 1988.6, cut to 1988.
constexpr int REFUSAL_DIVISOR = 1988;  // 600 Hz

// True when the 5 x 7 cell at (x, y) shows the character in colour 223 on 0.
bool cellShows(int x, int y, char ch) {
    const uint8_t* glyph = glyphOf(ch);
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 5; c++) {
            // A character without a glyph is expected as a cell of zeros, so a null glyph is not
            // read.
            uint8_t expected = glyph && glyph[r * 5 + c] ? 223 : 0;
            if (screenAt(x + c, y + r) != expected) return false;
        }
    return true;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        startMouseTestHost();
        clearScript();
        soundOn = 1;
        clearSpeaker();
    }
    void TearDown() override {
        clearScript();
        clearKeyboard();
        stopMouseTestHost();
    }
};

// ---- Message boxes ------------------------------------------------------------------

TEST_F(DialogTest, BannerStaysAndLeavesTheAreaSaved) {
    fillScreenWithPattern();
    Screen before = screenCopy();
    double start = hostSeconds();
    // No key or script is set up, so a box that waited for input would not return here.
    EXPECT_EQ(showMessage(PLACE_GAME_OVER, TEXT_GAME_OVER), 0);
    EXPECT_LT(hostSeconds() - start, 0.01);  // no wait
    EXPECT_EQ(pointerVisible, 1);
    setPointerVisible(0);

    // Nine characters of 6 pixels plus 12 for the border make a box 66 wide, at x 150..215; it is
    // 15 rows high, at y 92..106.
    const int x = 150, y = 92, w = 6 * 9 + 12;
    EXPECT_EQ(screenAt(x, y), 182);
    EXPECT_EQ(screenAt(x + w - 1, y + 14), 182);
    EXPECT_EQ(screenAt(x + w, y), before[y * 320 + x + w]);
    EXPECT_EQ(screenAt(x, y + 15), before[(y + 15) * 320 + x]);
    // These are opposite corners of two rectangles: the one in 226 runs from (2, 2) to (w - 2,
    // 13), the one in 180 lies one pixel up and to the left of it.
    EXPECT_EQ(screenAt(x + 2, y + 2), 226);
    EXPECT_EQ(screenAt(x + w - 2, y + 13), 226);
    EXPECT_EQ(screenAt(x + 1, y + 1), 180);
    EXPECT_EQ(screenAt(x + w - 3, y + 12), 180);
    const uint8_t* glyph = glyphOf('G');
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 5; c++) EXPECT_EQ(screenAt(x + 6 + c, y + 4 + r), glyph[r * 5 + c] ? 223 : 182);

    // The banner keeps what it covered in the shared scratch buffer, as a bitmap with its header,
    // so one putBitmap at the same place removes it. The pointer had to be hidden first, or its
    // pixels would spoil the comparison.
    putBitmap(x, y, scratchBuffer);
    EXPECT_EQ(screenCopy(), before);
}

TEST_F(DialogTest, NoticeWaitsAndRestoresTheScreen) {
    fillScreenWithPattern();
    Screen before = screenCopy();
    installScriptFromNow("wait 400\nkey space\n");
    EXPECT_EQ(showMessage(PLACE_ERROR_READING_LEVEL, TEXT_ERROR_READING_LEVEL), 0);
    // This checks the clock itself, not a difference: the key comes 0.4 s after the script was
    // installed, so an earlier return means that the notice did not wait.
    EXPECT_GE(hostSeconds(), 0.4);
    EXPECT_EQ(pointerVisible, 1);
    setPointerVisible(0);
    EXPECT_EQ(screenCopy(), before);

    // A full click ends it too.
    setUpStartUpMouse();
    installScriptFromNow("wait 100\nclick 20 20\n");
    EXPECT_EQ(showMessage(120, 92, "INSERT ERROR", 1, 232, 91), 0);
    // The 0.4 s already gone plus the 100 ms before the click make the 0.5.
    EXPECT_GE(hostSeconds(), 0.5);
    setPointerVisible(0);
    EXPECT_EQ(screenCopy(), before);
}

TEST_F(DialogTest, QuestionAnswers) {
    setUpStartUpMouse();
    fillScreenWithPattern();
    Screen before = screenCopy();
    // Answer 1 takes y in either case or the left button; n, Enter and the other two buttons give
    // 0.
    struct Case {
        const char* script;
        int expected;
    } cases[] = {
        {"key y\n", 1}, {"key Y\n", 1}, {"key n\n", 0}, {"key enter\n", 0},
        {"wait 50\nclick 100 100 left\n", 1}, {"wait 50\nclick 100 100 right\n", 0},
        {"wait 50\nclick 100 100 middle\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        installScriptFromNow(c.script);
        EXPECT_EQ(showMessage(PLACE_CLEAR, TEXT_CLEAR), c.expected);
        // The question's pointer shape stays in place after the answer.
        EXPECT_EQ(pointerState.shape, pointerShapeImage(POINTER_YES_NO));
        EXPECT_EQ(pointerVisible, 1);
        setPointerVisible(0);
        EXPECT_EQ(screenCopy(), before);
    }
}

TEST_F(DialogTest, QuestionMovesThePointerToItsPoint) {
    // Without a mouse the pointer stays where the question put it.
    enterCharacter('n');
    // The queued 'n' answers at once, so no script is needed to end the wait.
    EXPECT_EQ(showMessage(PLACE_NEW_PICTURE, TEXT_NEW_PICTURE), 0);
    EXPECT_EQ(pointerState.requestedX, 208);
    EXPECT_EQ(pointerState.requestedY, 91);
}

TEST_F(DialogTest, LabelIsOnePixelTallerAndHigher) {
    fillScreenWithPattern();
    Screen before = screenCopy();
    // The label covers rows y - 1 to y + 14, 16 in all, against the banner's 15. The top edges and
    // the text move up by one while the bottom edges stay where they were.
    const int x = 50, y = 5, w = 6 * 4 + 12;
    drawLabel(x, y, "READ");
    setPointerVisible(0);
    EXPECT_EQ(screenAt(x, y - 1), 182);
    EXPECT_EQ(screenAt(x + w - 1, y + 14), 182);
    EXPECT_EQ(screenAt(x, y + 15), before[(y + 15) * 320 + x]);
    EXPECT_EQ(screenAt(x, y - 2), before[(y - 2) * 320 + x]);
    EXPECT_EQ(screenAt(x + 2, y + 1), 226);
    EXPECT_EQ(screenAt(x + w - 2, y + 13), 226);
    EXPECT_EQ(screenAt(x + 1, y), 180);
    EXPECT_EQ(screenAt(x + w - 3, y + 12), 180);
    const uint8_t* glyph = glyphOf('R');
    for (int r = 0; r < 7; r++)
        for (int c = 0; c < 5; c++) EXPECT_EQ(screenAt(x + 6 + c, y + 3 + r), glyph[r * 5 + c] ? 223 : 182);
}

TEST_F(DialogTest, OverlongTextIsCutToTheScreen) {
    std::string text(200, 'A');
    EXPECT_EQ(showMessage(0, 92, text.c_str(), 4, 0, 0), 0);
    // The header of the saved area tells how wide the box really was; 200 uncut characters would
    // have made it 1212 pixels.
    EXPECT_EQ(bitmapWidth(scratchBuffer), 6 * MESSAGE_MAX_LENGTH + 12);
}

// ---- Fixed-length entry fields ------------------------------------------------------

TEST_F(DialogTest, EnterNumber) {
    // Escape gives -1, which keeps it apart from Enter on an empty field, which gives 0. Other
    // characters are skipped without ending the entry, and the left arrow erases like Backspace:
    // 5, LEFT, 6, 7 gives 67.
    struct Case {
        std::vector<int> keys;
        int32_t expected;
        bool keyLeft;  // a key stays waiting after the entry ended
    } cases[] = {
        {typed("0028"), 28, false},
        {typed("00289"), 28, true},  // ends at once after the fourth digit
        {{'7', ENTER}, 7, false},
        {{ENTER}, 0, false},
        {{ESC}, -1, false},
        {{'1', 'a', '2', 'Z', '.', '3', '4'}, 1234, false},
        {{'5', BACKSPACE, '6', ENTER}, 6, false},
        {{'5', LEFT, '6', '7', ENTER}, 67, false},
        {{BACKSPACE, LEFT, F1, '9', ENTER}, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        // The second case leaves its '9' waiting; without this the next one would read 9, 7 and
        // return 97.
        clearKeyboard();
        enterKeys(c.keys);
        EXPECT_EQ(enterNumber(11, 17, 4), c.expected);
        EXPECT_EQ(dosCharWaiting(), c.keyLeft);
        EXPECT_EQ(pointerVisible, 1);
    }
}

TEST_F(DialogTest, EnterNumberEchoesAndEmptiesTheEnterCell) {
    // The pattern makes unpainted pixels visible: on a blank screen an untouched cell would pass
    // for an emptied one.
    fillScreenWithPattern();
    enterKeys({'7', ENTER});
    EXPECT_EQ(enterNumber(11, 17, 4), 7);
    setPointerVisible(0);
    EXPECT_TRUE(cellShows(11, 17, '7'));
    for (int i = 1; i < 4; i++) EXPECT_TRUE(cellShows(11 + 6 * i, 17, ' ')) << i;
    // A fifth cell would begin at x = 35, where the pattern holds (35 * 7 + 17 * 3) % 97 = 5.
    EXPECT_NE(screenAt(11 + 6 * 4, 17), 0);  // the field ends after its cells
}

TEST_F(DialogTest, EnterNumberTakesAtMostSevenDigits) {
    enterKeys(typed("123456789"));
    // The field is nine wide, yet the entry ends by itself after the seventh digit and leaves '8'
    // and '9' in the queue.
    EXPECT_EQ(enterNumber(0, 0, 9), 1234567);
    EXPECT_TRUE(dosCharWaiting());
}

TEST_F(DialogTest, EnterCode) {
    // A code ends with 0 as soon as it is full, and letters are stored as capitals. Enter and
    // punctuation are skipped, so Enter cannot finish a short code; Escape gives -1.
    struct Case {
        std::vector<int> keys;
        int expected;
        const char* text;
    } cases[] = {
        {typed("ab1z"), 0, "AB1Z"},
        {{'a', '.', ENTER, 'b', '-', '1', ' ', 'z'}, 0, "AB1Z"},
        {{BACKSPACE, LEFT, 'q', 'r', 's', 't'}, 0, "QRST"},
        {{'a', 'b', BACKSPACE, 'c', '1', '2'}, 0, "AC12"},
        {{'a', 'b', ESC}, -1, "AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        clearKeyboard();
        char buffer[8];
        // With 'x' behind the text, a missing terminator makes the string comparison fail.
        std::memset(buffer, 'x', sizeof buffer);
        enterKeys(c.keys);
        EXPECT_EQ(enterCode(4, 52, 4, buffer), c.expected);
        if (c.expected == 0) {
            EXPECT_STREQ(buffer, c.text);
        } else {
            // After Escape just the two characters typed are compared; nothing is assumed about
            // what follows them.
            EXPECT_EQ(std::string(buffer, 2), c.text);
        }
        EXPECT_EQ(pointerVisible, 1);
    }
    setPointerVisible(0);
    // The last case stopped after two letters, so "AB" is what the field still shows, 6 pixels
    // apart.
    EXPECT_TRUE(cellShows(4, 52, 'A'));
    EXPECT_TRUE(cellShows(10, 52, 'B'));
}

TEST_F(DialogTest, EnterCodeWaitsForKeysTypedLater) {
    // The Enter comes halfway through the code and must be skipped. The waits add up to 1500 +
    // 1000 + 100 ms, the 2.6 s checked below.
    installScriptFromNow("wait 1500\ntype k9\nwait 1000\nkey enter\nwait 100\ntype x2\n");
    char buffer[5];
    EXPECT_EQ(enterCode(4, 52, 4, buffer), 0);
    EXPECT_STREQ(buffer, "K9X2");
    EXPECT_GE(hostSeconds(), 2.6);
}

// What the timed entry is given to ask: yes for the first `runningAnswers`
// asks made before `runningUntil` on the clock, then no; the asks are counted.
int asksMade = 0;
int runningAnswers = 0;
double runningUntil = 0;
bool runningForSomeAsks() { return ++asksMade <= runningAnswers && hostSeconds() < runningUntil; }

void allowAsks(int answers, double seconds = 1000.0) {
    asksMade = 0;
    runningAnswers = answers;
    runningUntil = hostSeconds() + seconds;
}

TEST_F(DialogTest, TimedCodeAsksBeforeEveryLookForAKey) {
    char buffer[5];
    // Told to stop at once: keys that wait stay unread.
    enterKeys(typed("ab12"));
    allowAsks(0);
    EXPECT_EQ(enterCodeTimed(4, 136, 4, buffer, runningForSomeAsks), -1);
    EXPECT_EQ(asksMade, 1);
    EXPECT_EQ(pointerVisible, 1);
    EXPECT_TRUE(dosCharWaiting());

    // Running all along: one ask for each key, and the code as typed.
    allowAsks(1000);
    EXPECT_EQ(enterCodeTimed(4, 136, 4, buffer, runningForSomeAsks), 0);
    EXPECT_STREQ(buffer, "AB12");
    EXPECT_EQ(asksMade, 4);

    // While no key waits it keeps asking, and gives up when told to.
    installScriptFromNow("wait 2000\ntype cd34\n");
    allowAsks(1000000);
    EXPECT_EQ(enterCodeTimed(4, 136, 4, buffer, runningForSomeAsks), 0);
    EXPECT_STREQ(buffer, "CD34");
    EXPECT_GT(asksMade, 4);
    double start = installScriptFromNow("wait 3000\ntype e\n");
    allowAsks(1000000, 1.5);
    EXPECT_EQ(enterCodeTimed(4, 136, 4, buffer, runningForSomeAsks), -1);
    EXPECT_GE(hostSeconds() - start, 1.5);
    EXPECT_EQ(pointerVisible, 1);
}

// ---- Line editor -----------------------------------------------------------------------

constexpr uint8_t ROW_FILL = 77;

// A text row is 8 pixel rows of 320 bytes: row 1 is bytes 2560 to 5119, y 8..15.
std::vector<uint8_t> cellRow(int row) {
    return std::vector<uint8_t>(displayMemory() + row * 8 * 320, displayMemory() + (row + 1) * 8 * 320);
}

// The text row as the editor left it (over a row filled with ROW_FILL)
// equals the expected window written afresh with putBiosText: nothing
// outside the window was touched.
void expectWindowShows(int column, int row, const std::string& window, uint8_t colour, uint8_t second) {
    // The copy must be taken first, because the expected text is then drawn over the same row.
    std::vector<uint8_t> shown = cellRow(row);
    fillBox(0, row * 8, 319, row * 8 + 7, ROW_FILL);
    putBiosText(column, row, window.c_str(), colour, second);
    EXPECT_EQ(shown, cellRow(row)) << "window " << window;
}

// One key every 0.1 s: longer than a refusal tone, so that none is dropped.
std::string keyScript(const std::string& keys) {
    std::string script;
    for (char k : keys) {
        // The wait stands before the key, so the first key also arrives 0.1 s after the script
        // starts.
        script += "wait 100\n";
        if (k == '\n') script += "key enter\n";
        else if (k == '\b') script += "key backspace\n";
        else if (k == ' ') script += "key space\n";
        else script += std::string("key ") + k + "\n";
    }
    return script;
}

TEST_F(DialogTest, EditTextFieldRefusesAFifthCharacter) {
    fillBox(0, 0, 319, 199, ROW_FILL);
    // The old text is there to be replaced, and the 'S' behind the terminator shows whether the
    // editor writes beyond its field.
    char buffer[7] = {'q', 'q', 'q', 'q', 0, 'S', 0};
    installScriptFromNow(keyScript("abcde\n"));
    editTextField(17, 1, buffer, 223, 182, 4, 4);
    // The length is given because the text contains a zero byte, which would otherwise cut off the
    // 'S'.
    EXPECT_EQ(std::string(buffer, 6), std::string("abcd\0S", 6));
    EXPECT_EQ(timerDivisor(), REFUSAL_DIVISOR);
    expectWindowShows(17, 1, "abcd", 223, 182);

    // Four characters fill the field without a tone.
    clearSpeaker();
    // The speaker was cleared above, or the divisor of the refused 'e' would still be read back.
    installScriptFromNow(keyScript("wxyz\n"));
    editTextField(17, 1, buffer, 223, 182, 4, 4);
    EXPECT_EQ(std::string(buffer, 6), std::string("wxyz\0S", 6));
    EXPECT_EQ(timerDivisor(), 0);
}

TEST_F(DialogTest, EditTextFieldBackspaceAndScrolling) {
    // The text is padded with spaces to its maximum length, while the window shows the end of what
    // was typed: "abc" in a window of two shows "bc", and after a Backspace "ab". A tone marks a
    // Backspace on an empty field or a character too many.
    struct Case {
        std::string keys;
        int visible, maximum;
        std::string text, window;
        bool tone;
    } cases[] = {
        {"\bx\n", 4, 4, "x   ", "x   ", true},
        {"ab\b\b\bc\n", 4, 4, "c   ", "c   ", true},
        {"ab\b\bc\n", 4, 4, "c   ", "c   ", false},
        {"abc\n", 2, 4, "abc ", "bc", false},
        {"abc\b\n", 2, 4, "ab  ", "ab", false},
        {"a b!~\n", 18, 38, "a b!~" + std::string(33, ' '), "a b!~" + std::string(13, ' '), false},
        {"abcdef\n", 6, 4, "abcd", "abcd", true},  // the window is no wider than the field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        clearSpeaker();
        // One byte more than the maximum holds the terminator.
        std::vector<char> buffer(c.maximum + 1, 0);
        fillBox(0, 8, 319, 15, ROW_FILL);
        installScriptFromNow(keyScript(c.keys));
        editTextField(15, 1, buffer.data(), 2, 7, c.visible, c.maximum);
        EXPECT_EQ(std::string(buffer.data()), c.text);
        EXPECT_EQ(timerDivisor(), c.tone ? REFUSAL_DIVISOR : 0);
        expectWindowShows(15, 1, c.window, 2, 7);
    }
}

TEST_F(DialogTest, EditTextFieldDropsKeysTypedAhead) {
    char buffer[5] = {};
    enterCharacter('a');
    enterCharacter('b');
    enterCharacter('c');
    installScriptFromNow("wait 50\nkey z\nwait 50\nkey enter\n");
    // Of the keys queued beforehand 'a' is taken, while 'b' and 'c' are gone before 'z' arrives at
    // 50 ms.
    editTextField(0, 0, buffer, 15, 0, 4, 4);
    EXPECT_STREQ(buffer, "az  ");
}

// A script types as a person does: each character once the editor has read
// the one before, so the whole text lands in the field; a key line that
// comes while the text is still being typed waits its turn.
TEST_F(DialogTest, EditTextFieldTakesAScriptsTypedText) {
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"wait 20\ntype SEA.GIF\nwait 2000\nkey enter\n", "SEA.GIF   "},
        {"wait 20\ntype 12 ab\nkey backspace\nkey enter\n", "12 a      "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        char buffer[11] = {};
        installScriptFromNow(c.script);
        editTextField(0, 0, buffer, 15, 0, 10, 10);
        EXPECT_STREQ(buffer, c.expected);
    }
}

// Backspace on the empty field sounds for 0.07 s: of the keys typed
// meanwhile only the first is taken, and a key typed after it is taken too.
TEST_F(DialogTest, RefusalToneHoldsTheEditorForItsLength) {
    char buffer[5] = {};
    enterKey(SCAN_BACKSPACE, 8);
    // The keys come at 30, 60, 90 and 190 ms. The tone lasts until about 70 ms, so 'x' is kept,
    // 'y' is lost and 'z' comes after it.
    installScriptFromNow("wait 30\nkey x\nwait 30\nkey y\nwait 30\nkey z\nwait 100\nkey enter\n");
    double start = hostSeconds();
    editTextField(0, 0, buffer, 15, 0, 4, 4);
    EXPECT_STREQ(buffer, "xz  ");
    EXPECT_EQ(timerDivisor(), REFUSAL_DIVISOR);
    // Enter, at 190 ms, is what ends the edit.
    EXPECT_GE(hostSeconds() - start, 0.19);
}

TEST_F(DialogTest, BiosRangeWritesItsPositionsFromTheColumn) {
    // Positions 2 to 4 are inclusive and pick "cde", which begins at column 3 itself, not at 3 +
    // 2.
    putBiosRange(3, 2, "abcdef", 2, 4, 15, 0);
    std::vector<uint8_t> range(displayMemory() + 16 * 320, displayMemory() + 24 * 320);
    fillBox(0, 16, 319, 23, 0);
    putBiosText(3, 2, "cde", 15, 0);
    std::vector<uint8_t> text(displayMemory() + 16 * 320, displayMemory() + 24 * 320);
    EXPECT_EQ(range, text);
    // Two blank rows would also be equal, so this makes sure that text was drawn at all.
    EXPECT_NE(std::count(text.begin(), text.end(), 15), 0);
}

}  // namespace
