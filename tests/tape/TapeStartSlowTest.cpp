// Which way of starting a tape reaches more programs: every tape of the shared test data
// (compat/ included) and the conversions of munchkin that the tests make, each started by
// the auto-play macro with "tape start" at "128k" and at "48k". The option's default is the
// way under which more of them reach their program; the table is printed.

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>

#include "options/MachineOptions.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/tape/FormatLoad.h"
#include "tests/tape/TapeStart.h"

using namespace xTest;

namespace
{
// The tapes of a folder of the test data, by name.
std::vector<std::pair<std::string, std::string>> TapesIn(const std::string& folder)
{
	std::vector<std::pair<std::string, std::string>> tapes;
	const std::string dir = TestDataDir() + "/" + folder;
	if(DIR* d = opendir(dir.c_str()))
	{
		while(dirent* e = readdir(d))
		{
			const std::string name = e->d_name;
			const std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
			std::string data;
			if((ext == ".tap" || ext == ".tzx" || ext == ".csw" || ext == ".pzx") && ReadFile(dir + "/" + name, &data))
				tapes.push_back({folder + name, data});
		}
		closedir(d);
	}
	std::sort(tapes.begin(), tapes.end());
	return tapes;
}
} // namespace

TEST(TapeStartMeasure, TheDefaultReachesAtLeastAsManyProgramsAsTheOtherWay)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	auto tapes = TapesIn("media/");
	const auto compat = TapesIn("media/compat/");
	tapes.insert(tapes.end(), compat.begin(), compat.end());
	if(tapes.empty())
		GTEST_SKIP() << "no tapes under " << TestDataDir() << "/media";
	for(const auto& [name, data] : std::vector(tapes))
	{
		if(name != "media/munchkin.tap")
			continue;
		const eBytes tap(data.begin(), data.end());
		const std::pair<const char*, eBytes> conversions[] = {{"munchkin>tzx", TapToTzx(tap)}, {"munchkin>csw", TapToCsw(tap, 44100)},
			{"munchkin>general.tzx", Convert(tap, eConversion::GENERAL_TZX)}, {"munchkin>csw.tzx", Convert(tap, eConversion::CSW_TZX)},
			{"munchkin>zrle.tzx", Convert(tap, eConversion::ZRLE_TZX)}, {"munchkin>pzx", Convert(tap, eConversion::PZX)}};
		for(const auto& [converted, bytes] : conversions)
			tapes.push_back({converted, std::string(bytes.begin(), bytes.end())});
	}
	int reached_128k = 0, reached_48k = 0;
	std::printf("%-34s %-22s %-22s\n", "tape", "128k: reached (frame)", "48k: reached (frame)");
	for(const auto& [name, data] : tapes)
	{
		// The file type comes from the name's extension: conversions end in theirs.
		const std::string file = name.substr(name.rfind('>') + 1);
		eTapeRun runs[2];
		for(int way = 0; way < 2; ++way)
		{
			eOptionValue start("tape start", way ? "48k" : "128k");
			runs[way] = RunTape(file.find('.') == std::string::npos ? "x." + file : file, data, 30000);
		}
		reached_128k += runs[0].reached;
		reached_48k += runs[1].reached;
		std::printf("%-34s %-3s (%5d)            %-3s (%5d)\n", name.c_str(), runs[0].reached ? "yes" : "no", runs[0].ended,
			runs[1].reached ? "yes" : "no", runs[1].ended);
	}
	std::printf("reached: 128k %d, 48k %d of %zu tapes\n", reached_128k, reached_48k, tapes.size());
	const bool default_128k = xPlatform::OpTapeStart128k();
	EXPECT_GE(default_128k ? reached_128k : reached_48k, default_128k ? reached_48k : reached_128k);
}
