/*
 * Holds the default behaviour of controls: placing them through their ancestors, redrawing on a
 * change of content or focus, and passing notifications upwards until there is no parent.
 */
#include "ui/Control.h"

#include "ui/Screen.h"

namespace xUi
{
eRect eControl::ScreenRect() const
{
	eRect r = rect;
	for(const eControl* p = parent; p; p = p->parent)
		r = r.Moved(p->rect.left, p->rect.top);
	return r;
}

void eControl::Update()
{
	if(!changed && focused == drawn_focus)
		return;
	changed = false;
	drawn_focus = focused;
	DrawRect(ScreenRect(), focused ? COLOR_FOCUS : background, COLOR_TEXT);
}

void eControl::OnNotify(unsigned char n, unsigned char from)
{
	if(parent)
		parent->OnNotify(n, from);
}
} // namespace xUi
