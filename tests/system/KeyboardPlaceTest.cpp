// The on-screen keyboard opens in the half of the screen away from the line being edited,
// with the real ROMs: the 128K editor with its cursor high and low, 48K BASIC and TR-DOS.
// The cursor's row is known from the text each system shows.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"
#include "ui/OnScreenKeyboard.h"

using xTest::eRomSet;

namespace
{
// The Spectrum's screen lies 24 pixels below the top of the user interface's layer.
constexpr int PAPER_TOP = 24;
constexpr int MIDDLE = PAPER_TOP + 8 * 12;

// Types `keys` (a chord list) and lets the ROM act on them.
void Type(xTools::eHeadless& h, const std::string& keys, int frames = 150)
{
	ASSERT_TRUE(h.Schedule(std::to_string(h.Frame() + 2) + ":" + keys));
	h.RunFrames(frames);
}

// "1,0,R,E,M,ENTER" for line 10: the 128K editor takes keywords spelt out.
std::string RemLine(int number)
{
	std::string keys;
	for(char digit : std::to_string(number))
		keys += std::string(1, digit) + ",";
	return keys + "R,E,M,ENTER";
}

struct eEditor
{
	const char* name;
	bool mode48;
	const char* keys; // from the service ROM's menu (or 48K BASIC's copyright) to the editor, in steps split by '|'
	int lines;		  // program lines typed into the 128K editor, which move its cursor down
	const char* shows; // text on the screen once there
	int cursor_row;	   // the row of the line being edited
};

void PrintTo(const eEditor& e, std::ostream* os)
{
	*os << e.name;
}

class KeyboardPlace : public testing::TestWithParam<eEditor>
{
};
} // namespace

TEST_P(KeyboardPlace, OpensInTheHalfAwayFromTheCursor)
{
	const eEditor& e = GetParam();
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	xTools::eHeadless h(e.mode48);
	h.RunFrames(e.mode48 ? 200 : 50);
	// Each step waits for the ROM to draw what it leads to.
	std::string steps = e.keys;
	for(size_t bar; (bar = steps.find('|')) != std::string::npos; steps.erase(0, bar + 1))
		Type(h, steps.substr(0, bar));
	Type(h, steps);
	for(int i = 1; i <= e.lines; ++i)
		Type(h, RemLine(i * 10));
	ASSERT_TRUE(h.RunUntil(
		[&] { return xTools::ScreenTextJoined(h.Machine()).find(e.shows) != std::string::npos; }, 500))
		<< xTools::ScreenTextJoined(h.Machine());
	const std::vector<std::string> text = xTools::ScreenText(h.Machine());
	if(e.lines)
	{
		char last_line[16];
		std::snprintf(last_line, sizeof(last_line), "%4d REM", e.lines * 10);
		ASSERT_EQ(text.at(e.lines - 1), last_line);
	}
	const xUi::eRect r = xUi::eKeyboard::Place();
	const int cursor_top = PAPER_TOP + 8 * e.cursor_row;
	EXPECT_TRUE(r.bottom <= cursor_top || r.top >= cursor_top + 8) << r.top << "-" << r.bottom;
	if(e.cursor_row < 12)
	{
		EXPECT_GE(r.top, MIDDLE) << "the cursor is in the upper half";
	}
	else
	{
		EXPECT_LE(r.bottom, MIDDLE) << "the cursor is in the lower half";
	}
}

INSTANTIATE_TEST_SUITE_P(Editors, KeyboardPlace,
	testing::Values(eEditor{"basic128_empty", false, "6,ENTER|CAPS+6,ENTER", 0, "128 BASIC", 0},
		eEditor{"basic128_after_15_lines", false, "6,ENTER|CAPS+6,ENTER", 15, "128 BASIC", 15},
		eEditor{"basic128_first_line", false, "6,ENTER|CAPS+6,ENTER", 1, "128 BASIC", 1},
		eEditor{"basic48", true, "P", 0, "PRINT", 23},
		eEditor{"trdos_prompt", false, "ENTER", 0, "A>", 23}),
	[](const testing::TestParamInfo<eEditor>& info) { return std::string(info.param.name); });
