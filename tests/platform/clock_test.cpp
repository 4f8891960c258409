// The BIOS tick count and the DOS time of day on the headless clock: both
// follow the host clock and wrap at midnight.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/host.h"

namespace {

// Whole ticks since midnight, taken modulo a day: 86400.5 seconds leaves only the ticks of the
// last half second.
uint32_t ticksAt(double secondsSinceMidnight) {
    auto ticks = static_cast<int64_t>(secondsSinceMidnight * TICKS_PER_SECOND);
    return static_cast<uint32_t>(ticks % TICKS_PER_DAY);
}

// The tick count, checked against the host clock just before and after.
uint32_t checkedTickCount(double startOfDay) {
    double before = hostSeconds();
    uint32_t ticks = biosTickCount();
    double after = hostSeconds();
    // When midnight falls between the two readings, low is larger than high, and a count at either
    // end of the day is right.
    uint32_t low = ticksAt(startOfDay + before), high = ticksAt(startOfDay + after);
    EXPECT_TRUE(low <= high ? (ticks >= low && ticks <= high) : (ticks >= low || ticks <= high))
        << ticks << " not in " << low << ".." << high;
    return ticks;
}

TEST(Clock, TickCountAndDosTimeWrapAtMidnight) {
    setenv("PAIRPIX_CLOCK", "23:59:59", 1);
    startHeadlessHost();
    unsetenv("PAIRPIX_CLOCK");

    DosTime before = dosGetTime();
    EXPECT_EQ(before.hours, 23);
    EXPECT_EQ(before.minutes, 59);
    EXPECT_EQ(before.seconds, 59);
    double start = hostSeconds();
    uint32_t ticks = checkedTickCount(86399);
    EXPECT_GT(ticks, TICKS_PER_DAY - 20);

    hostWait(1.5);
    double waited = hostSeconds() - start;
    EXPECT_GE(waited, 1.5);
    EXPECT_LT(waited, 1.6);
    DosTime after = dosGetTime();
    EXPECT_EQ(after.hours, 0);
    EXPECT_EQ(after.minutes, 0);
    EXPECT_EQ(after.seconds, 0);
    EXPECT_GE(after.hundredths, 49);
    EXPECT_LT(after.hundredths, 70);
    uint32_t wrapped = checkedTickCount(86399);
    EXPECT_LT(wrapped, 15u);  // about half a second into the new day
    stopHeadlessHost();
}

TEST(Clock, TickCountFollowsTheHostClock) {
    startHeadlessHost();
    DosTime noon = dosGetTime();
    EXPECT_EQ(noon.hours, 12);
    EXPECT_EQ(noon.minutes, 0);
    uint32_t first = checkedTickCount(43200);
    hostWait(1.0);
    uint32_t second = checkedTickCount(43200);
    EXPECT_GE(second - first, 18u);
    EXPECT_LE(second - first, 19u);
    double t = hostSeconds();
    hostWait(0);
    hostWait(-1);
    EXPECT_LT(hostSeconds() - t, 0.01);
    stopHeadlessHost();
}

}  // namespace
