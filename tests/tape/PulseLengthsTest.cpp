// The table of distinct pulse lengths: reuse, growth to 256 entries, then the nearest entry.

#include <gtest/gtest.h>

#include "tape/PulseLengths.h"

using xTape::ePulseLengths;

TEST(PulseLengths, EqualLengthsShareAnEntry)
{
	ePulseLengths t;
	EXPECT_EQ(t.Index(855), 0);
	EXPECT_EQ(t.Index(1710), 1);
	EXPECT_EQ(t.Index(855), 0);
	EXPECT_EQ(t.Index(ePulseLengths::STOP_MARKER), 2);
	EXPECT_EQ(t.Count(), 3);
	EXPECT_EQ(t.Length(1), 1710u);
}

TEST(PulseLengths, AFullTableGivesTheNearestLength)
{
	ePulseLengths t;
	// Entries 0..255 hold 1000, 1010, ..., 3550, added in a scrambled order.
	for(int i = 0; i < 256; ++i)
		ASSERT_EQ(t.Index(1000 + 10 * dword((i * 97) % 256)), i);
	auto index_of = [](dword length) { return byte(((length - 1000) / 10) * 161 % 256); }; // 97 * 161 = 1 mod 256
	struct eCase
	{
		dword length;
		dword expected_length;
	};
	const eCase cases[] = {
		{1013, 1010}, {1017, 1020}, {0, 1000}, {999999, 3550}, {ePulseLengths::STOP_MARKER, 3550}, {2000, 2000},
	};
	for(const eCase& c : cases)
	{
		EXPECT_EQ(t.Index(c.length), index_of(c.expected_length)) << c.length;
		EXPECT_EQ(t.Length(t.Index(c.length)), c.expected_length) << c.length;
	}
	// A tie between two neighbours goes to the lower index.
	const byte a = index_of(1010), b = index_of(1020);
	EXPECT_EQ(t.Index(1015), a < b ? a : b);
	EXPECT_EQ(t.Count(), 256);
}
