// The BIOS keyboard buffer: 15 keys, first in first out, shared by every program of the machine.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/bios.h"
#include "pc/machine_state.h"
#include "program/program.h"

namespace pc {
namespace {

class BiosKeys : public ::testing::Test {
   protected:
    void SetUp() override { StartHeadlessMachine(); }
};

TEST_F(BiosKeys, HoldsFifteenKeysInOrderAndRefusesTheSixteenth) {
    for (int round = 0; round < 3; ++round) {  // the ring wraps round between rounds
        for (uint16_t i = 0; i < 15; ++i) ASSERT_TRUE(BiosPushKey(uint16_t(0x1E00 + round * 16 + i))) << i;
        EXPECT_FALSE(BiosPushKey(0x1C0D));
        for (uint16_t i = 0; i < 15; ++i) {
            ASSERT_TRUE(BiosKeyAvailable());
            EXPECT_EQ(BiosReadKey(), 0x1E00 + round * 16 + i);
        }
        EXPECT_FALSE(BiosKeyAvailable());
        BiosPushKey(0x3920);  // shifts the ring by one slot
        EXPECT_EQ(BiosReadKey(), 0x3920);
    }
}

TEST_F(BiosKeys, TheBufferLivesInTheBiosDataArea) {
    BiosPushKey(0x2E03);
    EXPECT_EQ(PeekWord(0x40, kBdaKeyHead), kBdaKeyBuffer);
    EXPECT_EQ(PeekWord(0x40, kBdaKeyTail), kBdaKeyBuffer + 2);
    EXPECT_EQ(PeekWord(0x40, kBdaKeyBuffer), 0x2E03);
    // A key put there as the PC's own code would, is read back.
    PokeWord(0x40, kBdaKeyBuffer + 2, 0x4800);
    PokeWord(0x40, kBdaKeyTail, kBdaKeyBuffer + 4);
    EXPECT_EQ(BiosReadKey(), 0x2E03);
    EXPECT_EQ(BiosReadKey(), 0x4800);
}

TEST_F(BiosKeys, KeysWaitAcrossPrograms) {
    BiosPushKey(0x1E61);  // typed while the parent ran
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reads the parent's key and leaves two of its own.
        bool ok = BiosReadKey() == 0x1E61 && BiosPushKey(0x4800) && BiosPushKey(0x011B);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(BiosReadKey(), 0x4800);
    EXPECT_EQ(BiosReadKey(), 0x011B);
    EXPECT_FALSE(BiosKeyAvailable());
}

TEST_F(BiosKeys, PointersOutsideTheRingEmptyItInsteadOfStraying) {
    BiosPushKey(0x1E61);
    PokeWord(0x40, kBdaKeyHead, 0x1234);
    EXPECT_FALSE(BiosKeyAvailable());
    EXPECT_TRUE(BiosPushKey(0x3062));
    EXPECT_EQ(BiosReadKey(), 0x3062);
    PokeWord(0x40, kBdaKeyTail, kBdaKeyBuffer + 1);  // odd: not a slot
    EXPECT_FALSE(BiosKeyAvailable());
}

TEST_F(BiosKeys, FlushDropsEveryKey) {
    for (int i = 0; i < 5; ++i) BiosPushKey(0x1E61);
    BiosFlushKeys();
    EXPECT_FALSE(BiosKeyAvailable());
    EXPECT_TRUE(BiosPushKey(0x1F73));
    EXPECT_EQ(BiosReadKey(), 0x1F73);
}

TEST_F(BiosKeys, AHeadlessMachineOutOfKeysReadsEscRatherThanHanging) {
    EXPECT_EQ(BiosReadKey(), 0x011B);
}

TEST_F(BiosKeys, ShiftFlagsAreTheByteAtSeventeen) {
    EXPECT_EQ(BiosShiftFlags() & 3, 0);
    PokeByte(0x40, kBdaKeyFlags, 0x02);
    EXPECT_EQ(BiosShiftFlags(), 0x02);
}

}  // namespace
}  // namespace pc
