// The run-length code of Z80 snapshots, case by case.

#include <gtest/gtest.h>

#include "snapshot/Unpack.h"

namespace
{
// `room` is how many bytes the decoder may write, so a case with little room expects a cut result
// in `out`.
struct eUnpackCase
{
	const char* name;
	std::vector<byte> in;
	size_t room;
	std::vector<byte> out;
};
// gtest finds this through argument-dependent lookup and shows the name instead of the raw bytes.
void PrintTo(const eUnpackCase& c, std::ostream* os)
{
	*os << c.name;
}
class Unpack : public testing::TestWithParam<eUnpackCase>
{
};
} // namespace

TEST_P(Unpack, Decodes)
{
	const eUnpackCase& c = GetParam();
	// One guard byte past the room shows any write beyond it.
	std::vector<byte> out(c.room + 1, 0xA5);
	const size_t n = xSnapshot::Unpack(c.in.data(), c.in.size(), out.data(), c.room);
	// The range ends at the returned count, so a wrong count fails here even when the bytes
	// written are right.
	EXPECT_EQ(std::vector<byte>(out.begin(), out.begin() + n), c.out);
	EXPECT_EQ(out[c.room], 0xA5);
}

// A run is ED ED, count, value and needs all four bytes: after 01, the tail ED ED 05 has no value
// byte, so it comes out as it stands.
INSTANTIATE_TEST_SUITE_P(Cases, Unpack,
	testing::Values(eUnpackCase{"run_of_five", {0xED, 0xED, 0x05, 0x41}, 16, {0x41, 0x41, 0x41, 0x41, 0x41}},
		eUnpackCase{"run_of_none", {0xED, 0xED, 0x00, 0x41, 0x07}, 16, {0x07}},
		eUnpackCase{"lone_ed", {0xED, 0x41, 0x42}, 16, {0xED, 0x41, 0x42}},
		eUnpackCase{"ed_ed_at_the_end", {0x01, 0xED, 0xED, 0x05}, 16, {0x01, 0xED, 0xED, 0x05}},
		eUnpackCase{"ed_ed_with_two_left", {0xED, 0xED}, 16, {0xED, 0xED}},
		eUnpackCase{"run_of_ed", {0xED, 0xED, 0x02, 0xED, 0x09}, 16, {0xED, 0xED, 0x09}},
		eUnpackCase{"count_above_127", {0xED, 0xED, 0xC8, 0x01}, 300, std::vector<byte>(200, 0x01)},
		eUnpackCase{"run_cut_at_the_end", {0x09, 0xED, 0xED, 0x05, 0x41, 0x42}, 3, {0x09, 0x41, 0x41}},
		eUnpackCase{"plain_bytes_cut_at_the_end", {0x01, 0x02, 0x03}, 2, {0x01, 0x02}},
		eUnpackCase{"version1_end_marker", {0x07, 0x00, 0xED, 0xED, 0x00}, 16, {0x07, 0x00, 0xED, 0xED, 0x00}},
		eUnpackCase{"empty", {}, 4, {}}),
	[](const testing::TestParamInfo<eUnpackCase>& info) { return info.param.name; });
