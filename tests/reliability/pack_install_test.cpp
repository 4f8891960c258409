// Installing a level pack over an installed one of the same name. Whatever
// step fails and wherever the program is killed, the pack's folder holds
// the old pack or the new one, whole, once the next install or start has
// tidied up after it; a reported failure means the old one, and once the
// new one is in place it stays. Each step that changes a file or a folder
// (counted through the file layer's change hook) is refused in turn, and
// made the point where a forked child dies; with the host's swap of two
// folders and without it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "game/level_pack.h"
#include "platform/dos_file.h"

#include "support/pack_fixture.h"
#include "support/scratch_folder.h"

namespace {

using namespace pack_fixture;

constexpr const char* PACKS = "home/packs";

struct HookPlan {
    int seen = 0;
    int failAt = -1;
    int killAt = -1;
};
HookPlan plan;

bool countingHook(DosChange) {
    int index = plan.seen++;
    if (index == plan.killAt) _exit(9);
    return index != plan.failAt;
}

class PackInstalls : public ScratchFolderTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(enterScratchFolder("pairpix_pack_install_"));
        ASSERT_TRUE(writeZip("old.pairpix", validItems(3, "Old")));
        ASSERT_TRUE(writeZip("new.pairpix", validItems(2, "New")));
    }
    void TearDown() override {
        dosSetChangeHook(nullptr);
        dosRefuseExchange(false);
        leaveScratchFolder();
    }

    // The old pack installed with a table of scores; the packs' folder as it
    // then stands.
    Snapshot installOld() {
        fs::remove_all("home");
        PackReport report;
        EXPECT_EQ(installPack("old.pairpix", PACKS, "levels", &report), PACK_OK) << report.message;
        writeBytes(std::string(PACKS) + "/levels/RESOURCE.HI", Bytes(380, 9));
        return snapshot(PACKS);
    }

    int installNew() {
        PackReport report;
        return installPack("new.pairpix", PACKS, "levels", &report);
    }

    // What the next start sees once it has tidied up.
    Snapshot afterRecovery() {
        dosSetChangeHook(nullptr);
        recoverPackInstalls(PACKS);
        return snapshot(PACKS);
    }

    // The folder before and after a clean install, and its count of steps.
    void measure() {
        before = installOld();
        plan = HookPlan{};
        dosSetChangeHook(countingHook);
        ASSERT_EQ(installNew(), PACK_OK);
        dosSetChangeHook(nullptr);
        steps = plan.seen;
        after = snapshot(PACKS);
        ASSERT_NE(before, after);
    }

    Snapshot before, after;
    int steps = 0;
};

TEST_F(PackInstalls, AFailureAtAnyStepLeavesTheOldPackOrTheNewOne) {
    for (bool swap : {true, false}) {
        dosRefuseExchange(!swap);
        ASSERT_NO_FATAL_FAILURE(measure());
        ASSERT_GT(steps, 10);
        for (int k = 0; k < steps; k++) {
            SCOPED_TRACE(std::string(swap ? "swapped" : "renamed aside") + ", step " + std::to_string(k) + " refused");
            installOld();
            plan = HookPlan{};
            plan.failAt = k;
            dosSetChangeHook(countingHook);
            int result = installNew();
            dosSetChangeHook(nullptr);
            Snapshot seen = afterRecovery();
            EXPECT_EQ(seen, result == PACK_OK ? after : before) << "result " << result << ": " << describe(seen);
        }
    }
}

TEST_F(PackInstalls, AKillAtAnyStepLeavesTheOldPackOrTheNewOne) {
    for (bool swap : {true, false}) {
        dosRefuseExchange(!swap);
        ASSERT_NO_FATAL_FAILURE(measure());
        int firstNew = -1;
        for (int k = 0; k <= steps; k++) {
            SCOPED_TRACE(std::string(swap ? "swapped" : "renamed aside") + ", killed before step " + std::to_string(k));
            installOld();
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                plan = HookPlan{};
                plan.killAt = k;
                dosSetChangeHook(countingHook);
                _exit(installNew() == PACK_OK ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), k < steps ? 9 : 0);
            Snapshot seen = afterRecovery();
            bool asOld = seen == before, asNew = seen == after;
            EXPECT_TRUE(asOld || asNew) << describe(seen);
            if (asNew && firstNew < 0) firstNew = k;
            if (firstNew >= 0) {
                EXPECT_TRUE(asNew) << "once in place, the new pack stays";
            }
        }
        EXPECT_GT(firstNew, steps / 2) << "the new pack comes at the end";
    }
}

}  // namespace
