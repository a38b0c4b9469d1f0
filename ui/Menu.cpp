#include "ui/Menu.h"

#include "options/OptionB.h"
#include "ui/Font.h"
#include "ui/OptionButton.h"

namespace xUi
{
void eMenu::Init()
{
	background = COLOR_PANEL;
	const int h = FontSize().second;
	int k = 0;
	for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o && k < MAX_CHILDREN; o = o->Next())
	{
		if(!o->shown_in_menu)
			continue;
		eOptionButton* line = new eOptionButton(o);
		Insert(line);
		line->id = byte(k);
		line->rect = {LINE_LEFT, 6 + k * h, LINE_RIGHT, 12 + k * h};
		line->latch_visible = false;
		line->Label();
		++k;
	}
	rect = {8, 8, 138, 20 + k * h};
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
