#pragma once
// munchkin.tap written in the tape formats and blocks beyond the classic ones, loaded by
// the ROM on the whole machine as a user would (48K BASIC, LOAD ""), with fast tape on or
// off: TZX generalized data blocks, TZX CSW recordings plain and deflated, and PZX.

#include <cstdio>
#include <string>

#include "tests/tape/LoadDriver.h"

namespace xTest
{
enum class eConversion
{
	GENERAL_TZX,
	CSW_TZX,
	ZRLE_TZX,
	PZX,
};

inline const char* ConversionName(eConversion c)
{
	switch(c)
	{
	case eConversion::GENERAL_TZX: return "general_tzx";
	case eConversion::CSW_TZX: return "csw_tzx";
	case eConversion::ZRLE_TZX: return "zrle_tzx";
	case eConversion::PZX: return "pzx";
	}
	return "";
}

inline eBytes Convert(const eBytes& tap, eConversion c)
{
	switch(c)
	{
	case eConversion::GENERAL_TZX: return TapToGeneralTzx(tap);
	case eConversion::CSW_TZX: return TapToCswTzx(tap, false);
	case eConversion::ZRLE_TZX: return TapToCswTzx(tap, true);
	case eConversion::PZX: return TapToPzx(tap);
	}
	return {};
}

inline std::string ConversionTestName(const testing::TestParamInfo<eConversion>& info)
{
	return ConversionName(info.param);
}
} // namespace xTest

// The body of a load test: the conversion of munchkin loads to the game's title screen.
#define MUNCHKIN_CONVERSION_LOADS(conversion, fast, limit)                                               \
	MUNCHKIN_LOAD(d, tap, blocks, xTest::eFormat::TAP);                                                  \
	const xTest::eBytes image = xTest::Convert(tap, conversion);                                         \
	const char* type = conversion == xTest::eConversion::PZX ? "pzx" : "tzx";                            \
	ASSERT_TRUE(d.StartLoading(type, image, fast));                                                      \
	const xTest::eLoadResult r = d.Load(blocks, limit);                                                  \
	std::printf("%s %s: tape started at frame %d, loading screen %d, code %d, title screen %d\n",         \
		fast ? "fast" : "slow", xTest::ConversionName(conversion), r.tape_started, r.loading_screen,      \
		r.code_loaded, r.game_screen);                                                                   \
	EXPECT_GT(r.loading_screen, 0) << d.Text();                                                          \
	EXPECT_GE(r.code_loaded, r.loading_screen);                                                          \
	EXPECT_GT(r.game_screen, 0) << d.Text()
