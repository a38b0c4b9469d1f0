/*
 * Checks one table entry: 7Fh + 1 gives 80h, setting S, H and P/V (80h + 10h + 04h = 94h).
 */
#include <gtest/gtest.h>
#include "z80/Flags.h"
TEST(Flags, Dummy) { EXPECT_EQ(xZ80::adcf[0x7F * 256 + 1], 0x94); }
