// Which way of starting a tape reaches more programs: every tape of the shared test data
// (compat/ included) and the conversions of munchkin that the tests make, each started by
// the auto-play macro with "tape start" at "auto", "128k" and "48k". The option's default,
// "auto", reaches at least as many programs as either fixed way; the table is printed.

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
	// Each way's runs; "auto" from a clean options file, so that it finds out for itself.
	const char* const ways[] = {"auto", "128k", "48k"};
	int reached[3] = {};
	std::printf("%-34s %-14s %-14s %-14s\n", "tape", "auto (frame)", "128k (frame)", "48k (frame)");
	for(const auto& [name, data] : tapes)
	{
		// The file type comes from the name's extension: conversions end in theirs.
		const std::string file = name.substr(name.rfind('>') + 1);
		std::string row;
		for(int way = 0; way < 3; ++way)
		{
			eOptionValue start("tape start", ways[way]);
			eOptionValue remembered("tapes in 48k", "");
			const eTapeRun run = RunTape(file.find('.') == std::string::npos ? "x." + file : file, data, 30000);
			reached[way] += run.reached;
			char cell[32];
			std::snprintf(cell, sizeof(cell), "%-3s (%5d)    ", run.reached ? "yes" : "no", run.ended);
			row += cell;
		}
		std::printf("%-34s %s\n", name.c_str(), row.c_str());
	}
	std::printf("reached: auto %d, 128k %d, 48k %d of %zu tapes\n", reached[0], reached[1], reached[2], tapes.size());
	EXPECT_EQ(xPlatform::OpTapeStart(), xPlatform::TAPE_START_AUTO);
	EXPECT_GE(reached[0], reached[1]);
	EXPECT_GE(reached[0], reached[2]);
}
