// The ROMs boot on the whole machine: the service ROM's menu and each of its choices, 48K
// BASIC, and typing through the handler. Checked by reading the Spectrum screen's text.

#include <gtest/gtest.h>

#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"
#include "z80/Z80.h"

using xTest::eRomSet;

namespace
{
std::string Text(xTools::eHeadless& h)
{
	const std::vector<byte> ui_font = xTools::FontFileGlyphs("res/font/spxtrm4f.fnt");
	return xTools::ScreenTextJoined(h.Machine(), {{ui_font.data()}});
}

// Runs until the screen shows `what`; false (with the screen in the message) after `limit`.
testing::AssertionResult RunUntilText(xTools::eHeadless& h, const std::string& what, int limit)
{
	if(h.RunUntil([&] { return Text(h).find(what) != std::string::npos; }, limit))
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << "no \"" << what << "\" after " << limit << " frames; screen:\n" << Text(h);
}

int RomPage(xTools::eHeadless& h)
{
	return h.Machine().Device<eRom>(DEVICE_ROM)->Page();
}

const char copyright48[] = "1982 Sinclair Research Ltd";
} // namespace

class Boot : public testing::TestWithParam<eRomSet>
{
};

TEST_P(Boot, ServiceRomShowsItsMenu)
{
	ZORVEXA_ROM_ROOT(root, GetParam());
	xTools::eHeadless h;
	EXPECT_EQ(RomPage(h), ROM_SERVICE);
	for(const char* line : {"TR-DOS", "128 BASIC", "48 BASIC"})
		EXPECT_TRUE(RunUntilText(h, line, 50));
}

INSTANTIATE_TEST_SUITE_P(RomSets, Boot, testing::Values(eRomSet::Shared, eRomSet::OpenSE),
	[](const testing::TestParamInfo<eRomSet>& info) { return info.param == eRomSet::Shared ? "shared" : "opense"; });

TEST(Boot48, Mode48kStartsBasicWithItsCopyright)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	xTools::eHeadless h(true);
	EXPECT_TRUE(RunUntilText(h, copyright48, 200));
	EXPECT_EQ(RomPage(h), ROM_48);
}

TEST(Boot48, Mode48kWithTheOpenReplacement)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::OpenSE);
	xTools::eHeadless h(true);
	EXPECT_TRUE(RunUntilText(h, "Nine Tiles Networks", 200));
}

TEST(Boot48, PrintTwoPlusTwo)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	xTools::eHeadless h(true);
	ASSERT_TRUE(RunUntilText(h, copyright48, 200));
	// In 48K BASIC's keyword mode P is PRINT; SYMBOL SHIFT with K is '+'.
	ASSERT_TRUE(h.Schedule(std::to_string(h.Frame() + 5) + ":P,2,SYM+K,2,ENTER"));
	h.RunFrames(60);
	const std::vector<std::string> lines = xTools::ScreenText(h.Machine());
	EXPECT_EQ(lines[0], "4") << Text(h);
	EXPECT_NE(Text(h).find("0 OK, 0:1"), std::string::npos) << Text(h);
}

struct eMenuChoice
{
	const char* name;
	eRomSet roms;
	const char* keys; // after the menu is up
	int rom_page;	   // the ROM device's page afterwards, or -1: the 128K editor switches ROMs itself
	const char* shows; // text the chosen system puts on the screen, or null
};

void PrintTo(const eMenuChoice& c, std::ostream* os)
{
	*os << c.name;
}

class ServiceMenu : public testing::TestWithParam<eMenuChoice>
{
};

TEST_P(ServiceMenu, ChoiceReachesItsSystem)
{
	const eMenuChoice& c = GetParam();
	ZORVEXA_ROM_ROOT(root, c.roms);
	xTools::eHeadless h;
	ASSERT_TRUE(RunUntilText(h, "48 BASIC", 50));
	ASSERT_TRUE(h.Schedule(std::to_string(h.Frame() + 2) + ":" + c.keys));
	h.RunFrames(60);
	if(c.shows)
	{
		EXPECT_TRUE(RunUntilText(h, c.shows, 300));
	}
	if(c.rom_page >= 0)
	{
		EXPECT_EQ(RomPage(h), c.rom_page) << Text(h);
	}
	if(c.rom_page == ROM_TRDOS)
	{
		EXPECT_LT(h.Machine().CPU()->pc, 0x4000);
	}
}

INSTANTIATE_TEST_SUITE_P(Choices, ServiceMenu,
	testing::Values(eMenuChoice{"basic128_cursor", eRomSet::Shared, "6,ENTER", -1, "Tape Loader"},
		eMenuChoice{"basic48_cursor_keys", eRomSet::Shared, "CAPS+6,CAPS+6,ENTER", ROM_48, copyright48},
		eMenuChoice{"basic48_qa_wraps", eRomSet::Shared, "Q,ENTER", ROM_48, copyright48},
		eMenuChoice{"basic48_joystick", eRomSet::Shared, "DOWN,DOWN,FIRE", ROM_48, copyright48},
		eMenuChoice{"trdos", eRomSet::Shared, "ENTER", ROM_TRDOS, nullptr},
		// The open replacement's 128K ROM is a stub that goes on to its 48K BASIC. With no
		// TR-DOS image the menu starts on 128 BASIC, and TR-DOS stays in the menu.
		eMenuChoice{"basic48_opense", eRomSet::OpenSE, "A,ENTER", ROM_48, "Nine Tiles Networks"},
		eMenuChoice{"basic128_opense", eRomSet::OpenSE, "ENTER", -1, "Nine Tiles Networks"},
		eMenuChoice{"trdos_opense", eRomSet::OpenSE, "7,ENTER", ROM_SERVICE, "no TR-DOS ROM"}),
	[](const testing::TestParamInfo<eMenuChoice>& info) { return std::string(info.param.name); });
