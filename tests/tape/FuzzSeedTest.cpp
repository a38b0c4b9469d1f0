// The seed corpora of the tape fuzz targets (tests/fuzz/seeds/Tap, Tzx, Csw and Pzx) are
// the small sample tapes of these tests. This test checks that the committed seeds are
// those samples and that each one opens; with ZORVEXA_WRITE_SEEDS set it writes them anew.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tape/Tape.h"
#include "tests/support/TestData.h"
#include "tests/tape/SampleImages.h"

using namespace xTest;

TEST(TapeFuzzSeeds, TheCommittedSeedsAreTheSampleTapes)
{
	const bool write = std::getenv("ZORVEXA_WRITE_SEEDS") != nullptr;
	int seeds = 0;
	for(const eSampleImage& s : SyntheticImages())
	{
		if(s.bytes.size() > 65536)
			continue; // the large sample would slow every fuzz run
		eTape tape(nullptr);
		EXPECT_TRUE(tape.Open(s.type.c_str(), s.bytes.data(), s.bytes.size())) << s.name;
		std::string target = s.type;
		target[0] = char(target[0] - 'a' + 'A');
		const std::string dir = SourceDir() + "/tests/fuzz/seeds/" + target;
		const std::string path = dir + "/" + s.name;
		if(write)
		{
			mkdir(dir.c_str(), 0755);
			std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(s.bytes.data()), std::streamsize(s.bytes.size()));
		}
		std::string committed;
		EXPECT_TRUE(ReadFile(path, &committed)) << path << " is missing (run with ZORVEXA_WRITE_SEEDS=1)";
		EXPECT_TRUE(committed == std::string(s.bytes.begin(), s.bytes.end())) << path << " differs from its sample";
		++seeds;
	}
	EXPECT_GE(seeds, 5);
}
