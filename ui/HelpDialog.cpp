/*
 * Draws a fixed table of text lines on a panel sized to hold them. Init derives the rectangle from
 * the font cell and the number of lines, and Update writes the text after the base class has
 * filled the background.
 */
#include "ui/HelpDialog.h"

#include "ui/Font.h"
#include "ui/Screen.h"

namespace xUi
{
namespace
{
eOptionDialog op_help("help", 90);

constexpr int MARGIN = 6;

constexpr const char* LINES[] = {
	"buttons",
	"arrows      joystick (the joystick option)",
	"lctrl       fire",
	"lalt        enter",
	"lshift      space",
	"space       1",
	"tab         held: caps shift; tap twice: reset",
	"backspace   held: symbol shift; tap: sound",
	"escape      menu; in a menu: back",
	"return      on-screen keyboard",
	"return+esc  quit",
	"lshift+spc  screenshot",
	"",
	"in the menus",
	"up, down    move (the menu wraps round)",
	"lctrl       choose the line",
	"left, right change the value",
	nullptr,
};

int LineCount()
{
	int n = 0;
	while(LINES[n])
		++n;
	return n;
}
} // namespace

eOptionDialog& OptionHelp()
{
	return op_help;
}

const char* const* eHelpDialog::Lines()
{
	return LINES;
}

void eHelpDialog::Init()
{
	background = COLOR_PANEL;
	const auto [w, h] = FontSize();
	// Each line takes the cell height plus one pixel: 17 lines of a 6 x 6 cell give a rectangle
	// from 8, 8 to 308, 139.
	rect = {8, 8, 8 + 2 * MARGIN + LINE_CHARS * w, 8 + 2 * MARGIN + LineCount() * (h + 1)};
}

void eHelpDialog::Update()
{
	// Read before eDialog::Update, which clears it.
	const bool redraw = changed;
	eDialog::Update();
	if(!redraw)
		return;
	const auto [w, h] = FontSize();
	for(int i = 0; LINES[i]; ++i)
	{
		const int top = rect.top + MARGIN + i * (h + 1);
		DrawText({rect.left + MARGIN, top, rect.left + MARGIN + LINE_CHARS * w, top + h}, LINES[i]);
	}
}
} // namespace xUi
