// ZEXDOC and ZEXALL, the CP/M instruction exercisers: each of their tests runs a family of
// instructions over many operand combinations and compares a CRC of the resulting
// registers, memory and flags (ZEXDOC: documented flags only; ZEXALL: all of them) with the
// value recorded on a real Z80. The folder is ZORVEXA_ZEX_DIR, else the shared z80 folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/support/CpmMachine.h"
#include "tests/support/TestData.h"

namespace
{
void RunExerciser(const char* name)
{
	const std::string path = xTest::eCpmMachine::ExerciserFile(name);
	if(path.empty())
		GTEST_SKIP() << name << " not found under " << xTest::TestDataDir() << "/z80 (set ZORVEXA_ZEX_DIR)";
	xTest::eCpmMachine machine;
	ASSERT_TRUE(machine.Load(path)) << path;
	// The whole suite takes well under 10^11 T-states; a hang stops there.
	const bool ended = machine.Run(100'000'000'000ull);
	const std::string& out = machine.Output();
	std::printf("%s\n", out.c_str());
	EXPECT_TRUE(ended) << "did not finish in " << machine.Tacts() << " T-states";
	std::istringstream lines(out);
	std::string line;
	int ok = 0, errors = 0;
	while(std::getline(lines, line))
	{
		if(line.find("ERROR") != std::string::npos)
		{
			++errors;
			ADD_FAILURE() << line;
		}
		else if(line.find("OK") != std::string::npos)
			++ok;
	}
	EXPECT_EQ(errors, 0);
	EXPECT_GT(ok, 60) << "too few tests reported";
	EXPECT_NE(out.find("Tests complete"), std::string::npos);
}
} // namespace

TEST(Zex, Zexdoc)
{
	RunExerciser("zexdoc.com");
}
TEST(Zex, Zexall)
{
	RunExerciser("zexall.com");
}
