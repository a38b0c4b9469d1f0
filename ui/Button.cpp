/*
 * Key handling and drawing are kept apart: OnKey only changes `pushed` and `latched`, and the next
 * Update compares them with what was drawn, redraws and notifies. A press and release between two
 * Updates therefore leaves nothing to report.
 */
#include "ui/Button.h"

#include <cstdio>
#include <cstring>

#include "ui/Font.h"
#include "ui/Screen.h"

namespace xUi
{
void eButton::Text(const char* t)
{
	std::snprintf(text, sizeof(text), "%s", t);
	changed = true;
}

bool eButton::OnKey(char key, unsigned int)
{
	if(key == last_key)
		return false;
	last_key = key;
	// The release of a latched button falls through to the end and is returned as not used.
	if(!latched && key == 0)
	{
		pushed = false;
		return true;
	}
	if(key == 'e' || key == 'f')
	{
		pushed = true;
		latched = false;
		return true;
	}
	if(key == ' ')
	{
		latched = !latched;
		pushed = latched;
		return true;
	}
	return false;
}

eRGBAColor eButton::StateColor() const
{
	if(latched && latch_visible)
		return focused ? COLOR_LATCHED_FOCUS : COLOR_LATCHED;
	return focused ? COLOR_FOCUS : background;
}

void eButton::Update()
{
	const eRect r = ScreenRect();
	const bool focus_changed = focused != drawn_focus;
	if(changed || focus_changed)
	{
		drawn_focus = focused;
		const eRGBAColor plain = focused ? COLOR_FOCUS : background;
		DrawRect(r, plain, COLOR_TEXT);
		if(changed)
		{
			changed = false;
			DrawRect(r, plain);
			const auto [gw, gh] = FontSize();
			const int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
			const int w = int(std::strlen(text)) * gw;
			// The text is centred: four characters 6 wide take 24, so they start 12 left of the
			// middle.
			DrawText({cx - w / 2, cy - gh / 2, cx + w / 2, cy + gh / 2}, text);
		}
	}
	if(pushed != drawn_pushed)
	{
		drawn_pushed = pushed;
		DrawRect(r, StateColor(), COLOR_TEXT);
		Notify(pushed ? 0 : 1);
	}
	if(focus_changed && latched && latch_visible)
		DrawRect(r, StateColor(), COLOR_TEXT);
}
} // namespace xUi
