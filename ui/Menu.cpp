/*
 * Builds one button per visible option and keeps the focused line in a file-level variable, which
 * outlives each menu object and sets the next one's first focus.
 */
#include "ui/Menu.h"

#include "options/OptionB.h"
#include "ui/Font.h"
#include "ui/OptionButton.h"

namespace xUi
{
namespace
{
int remembered_line = 0; // while the program runs
} // namespace

void eMenu::ForgetLine()
{
	remembered_line = 0;
}

bool eMenu::OnKey(char key, unsigned int flags)
{
	const bool used = eDialog::OnKey(key, flags);
	if(FocusIndex() >= 0)
		remembered_line = FocusIndex();
	return used;
}

void eMenu::Init()
{
	background = COLOR_PANEL;
	wrap_round = true;
	const int h = FontSize().second, pitch = h + LINE_GAP;
	int k = 0;
	for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o && k < MAX_CHILDREN; o = o->Next())
	{
		if(!o->shown_in_menu)
			continue;
		eOptionButton* line = new eOptionButton(o);
		Insert(line);
		// Hidden options take no number, so the id doubles as the child index that OnNotify looks
		// up.
		line->id = byte(k);
		line->rect = {LINE_LEFT, 6 + k * pitch, LINE_RIGHT, 6 + h + k * pitch};
		line->latch_visible = false;
		line->Label();
		++k;
	}
	// Leaves 6 pixels below the last line: with h = 8 and ten lines the bottom is 20 + 90 - 1 =
	// 109.
	rect = {8, 8, 138, 20 + k * pitch - LINE_GAP};
	first_focus = remembered_line;
}

void eMenu::OnNotify(unsigned char n, unsigned char from)
{
	if(n != 0 || from >= ChildCount())
		return;
	eOptionButton* line = static_cast<eOptionButton*>(Child(from));
	line->option->Change(true);
	line->Label();
}
} // namespace xUi
