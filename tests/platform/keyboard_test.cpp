// The keyboard buffer: which keys enter, the hook's filter, the order and
// reading of key words, a full buffer, and how reads poll the backend.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/host.h"
#include "platform/keyboard.h"

namespace {

// The key buffer and the hook flag are reached through free functions and outlive a single test,
// so both are reset before and after each one. Otherwise a leftover key would be read as the next
// test's first.
class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        startHeadlessHost();
        clearKeyboard();
        setKeyboardHookInstalled(false);
    }
    void TearDown() override {
        setKeyboardHookInstalled(false);
        clearKeyboard();
        stopHeadlessHost();
    }
};

TEST_F(KeyboardTest, LockAndBreakKeysNeverEnter) {
    // Running both ways shows that these keys are refused whether or not the hook is installed.
    for (bool hook : {false, true}) {
        setKeyboardHookInstalled(hook);
        enterKey(SCAN_NUMLOCK, 0);
        enterKey(SCAN_SCROLLLOCK, 0);
        enterKey(0x46, 0x00);  // Ctrl+Break as the BIOS would word it
        EXPECT_FALSE(dosCharWaiting()) << "hook " << hook;
    }
}

TEST_F(KeyboardTest, HookRemovesCtrlCAndCtrlSOnlyWhileInstalled) {
    setKeyboardHookInstalled(true);
    enterKey(0x2E, 0x03);
    // An ordinary key between the two filtered ones shows that the hook drops only those and lets
    // the rest through.
    enterCharacter('x');
    enterKey(0x1F, 0x13);
    EXPECT_EQ(dosReadChar(), 'x');
    EXPECT_FALSE(dosCharWaiting());

    setKeyboardHookInstalled(false);
    enterKey(0x2E, 0x03);
    enterKey(0x1F, 0x13);
    // A key word holds the scan code in its high byte and the character in its low byte, so 0x2E
    // and 0x03 read back as 0x2E03.
    EXPECT_EQ(biosReadKey(), 0x2E03);
    EXPECT_EQ(biosReadKey(), 0x1F13);

    // Installing the hook also removes those already waiting.
    enterKey(0x2E, 0x03);
    enterCharacter('y');
    // Installing filters the buffer rather than emptying it: the waiting Ctrl+C goes, the 'y'
    // behind it stays.
    setKeyboardHookInstalled(true);
    EXPECT_TRUE(keyboardHookInstalled());
    EXPECT_EQ(dosReadChar(), 'y');
    EXPECT_FALSE(dosCharWaiting());
}

TEST_F(KeyboardTest, ExtendedKeyReadsAsZeroThenScanCode) {
    enterKey(SCAN_UP, 0x00);
    enterKey(SCAN_RIGHT, 0xE0);  // the grey cursor keys carry E0h
    enterCharacter('a');
    EXPECT_EQ(dosReadChar(), 0);
    // Only the zero has been read so far; the scan code still owed counts as a waiting character.
    EXPECT_TRUE(dosCharWaiting());
    EXPECT_EQ(dosReadChar(), 72);
    // The E0h of the grey key is not passed on: it reads as zero too, followed by its scan code
    // 77.
    EXPECT_EQ(dosReadChar(), 0);
    EXPECT_EQ(dosReadChar(), 77);
    EXPECT_EQ(dosReadChar(), 97);
    EXPECT_FALSE(dosCharWaiting());
}

TEST_F(KeyboardTest, KeyWordsComeOutInTypedOrderAndStatusOnlyPeeks) {
    enterCharacter('a');
    enterCharacter('B');
    enterKey(SCAN_F1, 0);
    enterCharacter('\r');
    uint16_t word = 0;
    ASSERT_TRUE(biosKeyStatus(&word));
    EXPECT_EQ(word, 0x1E61);
    // A second look returns the same word, since only biosReadKey takes it out.
    ASSERT_TRUE(biosKeyStatus(&word));
    EXPECT_EQ(word, 0x1E61);
    EXPECT_EQ(biosReadKey(), 0x1E61);
    EXPECT_EQ(biosReadKey(), 0x3042);
    EXPECT_EQ(biosReadKey(), 0x3B00);
    EXPECT_EQ(biosReadKey(), 0x1C0D);
    EXPECT_FALSE(biosKeyStatus(&word));
}

TEST_F(KeyboardTest, FullBufferDropsLaterKeys) {
    // Enters five keys too many. Each character differs from the one before, so the loop below can
    // tell that the earliest keys were kept and the last five lost.
    for (int i = 0; i < KEY_BUFFER_SIZE + 5; i++) enterCharacter(static_cast<char>('!' + i));
    for (int i = 0; i < KEY_BUFFER_SIZE; i++) {
        ASSERT_TRUE(dosCharWaiting()) << i;
        EXPECT_EQ(dosReadChar(), '!' + i);
    }
    EXPECT_FALSE(dosCharWaiting());
    // Room again once read.
    enterCharacter('z');
    EXPECT_EQ(dosReadChar(), 'z');
}

TEST(KeyboardScanCodes, UsLayout) {
    struct Case { char c; uint8_t scan; };
    const Case cases[] = {
        {' ', 0x39}, {'1', 0x02}, {'!', 0x02}, {'0', 0x0B}, {')', 0x0B}, {'-', 0x0C},
        {'=', 0x0D}, {'q', 0x10}, {'P', 0x19}, {'[', 0x1A}, {'}', 0x1B}, {'a', 0x1E},
        {'A', 0x1E}, {'l', 0x26}, {';', 0x27}, {'"', 0x28}, {'`', 0x29}, {'~', 0x29},
        {'\\', 0x2B}, {'|', 0x2B}, {'z', 0x2C}, {'m', 0x32}, {'<', 0x33}, {'.', 0x34},
        {'?', 0x35}, {'@', 0x03}, {'^', 0x07}, {'*', 0x09}, {'_', 0x0C}, {'+', 0x0D},
    };
    for (const Case& c : cases) EXPECT_EQ(scanCodeForCharacter(c.c), c.scan) << c.c;
    // Every printable ASCII character needs a scan code; zero means that there is none.
    for (int c = 32; c <= 126; c++) EXPECT_NE(scanCodeForCharacter(static_cast<char>(c)), 0) << c;
    // Where char is signed, 200 arrives as -56, so the lookup has to cope with negative values as
    // well.
    EXPECT_EQ(scanCodeForCharacter(static_cast<char>(200)), 0);
}

}  // namespace

// ---- Polls and waits, seen from the backend ------------------------------------

namespace {

// A backend that records what the keyboard asks of it and types a key on
// the third pump.
struct TypingBackend : HostBackend {
    // Static because runHosted gets its backend from a factory function, which leaves the test no
    // object to ask. The values therefore carry over from run to run until runWithTypingBackend
    // resets them.
    static inline int pumps = 0, idles = 0, pumpsBeforeKey = 3;
    static inline bool quitOnPump = false;
    double clock = 0;
    double now() override { return clock; }
    double startTimeOfDay() override { return 0; }
    void pump() override {
        pumps++;
        if (quitOnPump) throw HostQuit{};
        // Testing for equality enters the key once, however many pumps follow.
        if (pumps == pumpsBeforeKey) enterKey(SCAN_DOWN, 0);
    }
    void idle() override {
        idles++;
        clock += 0.001;
    }
    void wait(double seconds) override { clock += seconds; }
    void warpPointer(int, int) override {}
    uint32_t randomSeed() override { return 1; }
    bool hasAudio() override { return false; }
};

HostBackend* makeTypingBackend() { return new TypingBackend; }

// Runs the program under a new TypingBackend and returns its exit status. The keyboard is cleared
// first, because a key left over from another test would satisfy a read before any pump and upset
// the counts. The environment variable is removed again so that later tests do not inherit it.
int runWithTypingBackend(int (*program)(int, char**)) {
    TypingBackend::pumps = 0;
    TypingBackend::idles = 0;
    TypingBackend::quitOnPump = false;
    clearKeyboard();
    setenv("PAIRPIX_VIDEO", "sdl", 1);
    char name[] = "test";
    char* argv[] = {name, nullptr};
    int status = runHosted(1, argv, program, makeTypingBackend);
    unsetenv("PAIRPIX_VIDEO");
    return status;
}

TEST(KeyboardPolling, WaitingReadPumpsAndIdlesUntilTheKeyComes) {
    int status = runWithTypingBackend([](int, char**) {
        // The first read pumps three times and idles twice before the key comes, then returns its
        // zero. The second takes the scan code still owed without pumping, which is why the count
        // stays at 3. The program reports through its exit status, as a lambda with captures would
        // not convert to the function pointer runHosted takes.
        int first = dosReadChar();
        int second = dosReadChar();
        return first == 0 && second == SCAN_DOWN ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TypingBackend::pumps, 3);
    EXPECT_EQ(TypingBackend::idles, 2);  // after each pump that found nothing
}

TEST(KeyboardPolling, StatusTestsPumpAndIdleOnlyWhenEmpty) {
    int status = runWithTypingBackend([](int, char**) {
        bool first = dosCharWaiting();    // pump 1: nothing
        uint16_t word = 0;
        bool second = biosKeyStatus(&word);  // pump 2: nothing
        bool third = dosCharWaiting();    // pump 3: the key arrives
        return !first && !second && third ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TypingBackend::pumps, 3);
    EXPECT_EQ(TypingBackend::idles, 2);
    // The program only tested for the key and never read it, so it would otherwise still be
    // waiting for the next test.
    clearKeyboard();
}

TEST(KeyboardPolling, HostQuitPropagatesFromAWait) {
    int status = runWithTypingBackend([](int, char**) {
        // Has to be set inside the program, since runWithTypingBackend clears it just before the
        // run.
        TypingBackend::quitOnPump = true;
        try {
            biosReadKey();
        } catch (const HostQuit&) {
            return 7;
        }
        // Reached only if the read returned without the exception; 7 thus proves that HostQuit
        // passed through biosReadKey.
        return 1;
    });
    EXPECT_EQ(status, 7);
}

}  // namespace
