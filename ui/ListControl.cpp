/*
 * Keeps copies of the item texts and draws the page of them that fits the rectangle. Keys only
 * move `selected`; Update then compares it with `drawn_selected` and redraws the page or just the
 * highlight. `first_visible` and `visible_count` describe the page last drawn, and paging and
 * scrolling both rely on them.
 */
#include "ui/ListControl.h"

#include <algorithm>
#include <cstring>

#include "ui/Font.h"
#include "ui/Screen.h"

namespace xUi
{
eList::~eList()
{
	Clear();
}

void eList::Clear()
{
	changed = true;
	for(int i = 0; i < count; ++i)
	{
		delete[] items[i];
		items[i] = nullptr;
	}
	count = 0;
	selected = drawn_selected = -1;
	first_visible = visible_count = 0;
}

void eList::Insert(const char* text, const char* mark)
{
	changed = true;
	if(count < MAX_ITEMS)
	{
		const size_t n = std::strlen(text) + 1;
		items[count] = new char[n];
		std::memcpy(items[count], text, n);
		marks[count] = mark;
		++count;
	}
	if(selected < 0 && count)
		selected = 0;
}

void eList::Item(const char* text)
{
	for(int i = 0; i < count; ++i)
	{
		if(std::strcmp(items[i], text) == 0)
		{
			selected = i;
			return;
		}
	}
}

std::string eList::Shown(int index, int chars) const
{
	static constexpr char ELLIPSIS[] = "...";
	const std::string text = items[index], mark = marks[index];
	if(int(text.size() + mark.size()) <= chars)
		return text + mark;
	// In 10 characters "adventures" with the mark "/" keeps 10 - 1 - 3 = 6 letters and becomes
	// "advent.../".
	const int kept = std::max(0, chars - int(mark.size()) - int(sizeof(ELLIPSIS) - 1));
	return text.substr(0, size_t(kept)) + ELLIPSIS + mark;
}

bool eList::OnKey(char key, unsigned int)
{
	int step = 0;
	switch(key)
	{
	case ' ':
	case 'e':
	case 'f': Notify(0); return true;
	case 'd': step = 1; break;
	case 'u': step = -1; break;
	// The page size is what the last full draw counted, so before one these keys move nothing.
	case 'r': step = visible_count; break;
	case 'l': step = -visible_count; break;
	default: return false;
	}
	selected = count ? std::clamp(selected + step, 0, count - 1) : -1;
	return true;
}

eRect eList::Line(const eRect& r, int index, int h) const
{
	const int k = index - first_visible;
	return {r.left, r.top + k * h, r.right, r.top + (k + 1) * h};
}

void eList::Update()
{
	const eRect r = ScreenRect();
	const int h = FontSize().second;
	if(changed)
	{
		DrawRect(r, background);
		visible_count = 0;
		for(int i = first_visible; i < count && h > 0; ++i)
		{
			const eRect line = Line(r, i, h);
			if(line.bottom > r.bottom)
				break;
			DrawText(line, Shown(i, line.Width() / std::max(FontSize().first, 1)).c_str());
			++visible_count;
		}
	}
	else if(selected == drawn_selected)
		return;
	// With no line drawn, the scrolling below could never bring the selection into view and would
	// ask for a redraw every frame.
	if(!visible_count)
	{
		changed = false;
		return;
	}
	if(drawn_selected >= 0 && Visible(drawn_selected))
		DrawRect(Line(r, drawn_selected, h), background, COLOR_TEXT);
	drawn_selected = selected;
	if(selected < 0 || Visible(selected))
	{
		if(selected >= 0)
			DrawRect(Line(r, selected, h), COLOR_SELECTION, COLOR_TEXT);
		changed = false;
		return;
	}
	first_visible = selected < first_visible ? selected : selected + 1 - visible_count;
	changed = true;
}
} // namespace xUi
