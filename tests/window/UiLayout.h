#pragma once
// Where the user interface draws on the 320 x 240 picture, and how a test tells from the
// screen which line or key is highlighted. The focused line of the menu and the focused
// key of the on-screen keyboard are filled with the focus colour, the selected line of the
// file browser with the selection colour; both hide the picture under them, so they show
// as fixed RGB565 values whatever the machine draws.

#include <vector>

#include "tests/support/MenuLines.h"
#include "tests/window/Frame.h"

namespace xTest
{
constexpr int GLYPH = 6; // the interface font's glyph height and width

// Menu line k (0 "open file", 1 "save state", ...): the menu at 8, 8, its lines at 6, 6 + 7k,
// a row of panel between two.
constexpr int MENU_PITCH = GLYPH + 1;
constexpr xUi::eRect MenuLine(int k)
{
	return {14, 14 + MENU_PITCH * k, 132, 20 + MENU_PITCH * k};
}
// The menu's rectangle, as many lines high as it shows options.
inline xUi::eRect MenuArea()
{
	return {8, 8, 138, 19 + MENU_PITCH * MenuLineCount()};
}

// Browser line k of the first page: the dialog at 8, 8, its folder's line at 6, 6, its list
// at 6, 14.
constexpr xUi::eRect BrowserLine(int k)
{
	return {14, 22 + GLYPH * k, 306, 28 + GLYPH * k};
}
constexpr xUi::eRect BROWSER_PATH_LINE = {14, 14, 306, 20};
constexpr xUi::eRect BROWSER_AREA = {8, 8, 312, 180};

// On-screen key in row r, column c: the keyboard at 143, 8, keys 13 x 8 at a pitch of 16.
constexpr xUi::eRect KeyboardKey(int r, int c)
{
	return {149 + 16 * c, 14 + 16 * r, 162 + 16 * c, 22 + 16 * r};
}
constexpr xUi::eRect KEYBOARD_AREA = {143, 8, 312, 78};

inline constexpr word FOCUS_565 = Opaque565(xUi::COLOR_FOCUS);
inline constexpr word SELECTION_565 = Opaque565(xUi::COLOR_SELECTION);

// The index of the one area more than half covered by `colour`; -1 when none is, -2 when
// several are.
inline int Highlighted(const ePicture& p, const std::vector<xUi::eRect>& areas, word colour)
{
	int found = -1;
	for(size_t i = 0; i < areas.size(); ++i)
	{
		const xUi::eRect& r = areas[i];
		if(2 * p.Count(colour, r) > r.Width() * r.Height())
			found = found == -1 ? int(i) : -2;
	}
	return found;
}

inline std::vector<xUi::eRect> MenuLines()
{
	std::vector<xUi::eRect> lines;
	for(int k = 0, n = MenuLineCount(); k < n; ++k)
		lines.push_back(MenuLine(k));
	return lines;
}

inline std::vector<xUi::eRect> BrowserLines(int count)
{
	std::vector<xUi::eRect> lines;
	for(int k = 0; k < count; ++k)
		lines.push_back(BrowserLine(k));
	return lines;
}

// Keys numbered 10 r + c, as the keyboard inserts them.
inline std::vector<xUi::eRect> KeyboardKeys()
{
	std::vector<xUi::eRect> keys;
	for(int r = 0; r < 4; ++r)
		for(int c = 0; c < 10; ++c)
			keys.push_back(KeyboardKey(r, c));
	return keys;
}
} // namespace xTest
