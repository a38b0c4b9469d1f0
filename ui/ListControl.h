#pragma once
// eList: a scrolling list of up to 2000 texts (its own copies), one per line of glyph
// height, with one selected line. 'u' and 'd' move the selection by one, 'l' and 'r' by a
// page, clamped to the list; ' ', 'e' and 'f' report Notify(0). Update redraws two lines
// when the selection moves within the page, and the whole list when it scrolls (the
// selection becomes the top line when it went above the page, else the bottom line) or
// its items change. An item may carry a mark drawn after it (the browser's "/" after a
// folder); a line too long for the list is drawn cut, ending in "...", and the mark kept.

#include <string>

#include "ui/Control.h"

namespace xUi
{
class eList : public eControl
{
public:
	~eList() override;

	// Appends a copy of `text` (nothing when the list is full), drawn with `mark` (a string
	// that outlives the list) after it; selects the first item when nothing is selected.
	void Insert(const char* text, const char* mark = "");
	// Selects the first item equal to `text`; no change when there is none.
	void Item(const char* text);
	// Removes every item; nothing is selected then.
	void Clear();
	bool OnKey(char key, unsigned int flags) override;
	void Update() override;

	int Count() const { return count; }
	int Selected() const { return selected; }
	const char* ItemText(int i) const { return items[i]; }
	int FirstVisible() const { return first_visible; }
	int VisibleCount() const { return visible_count; }

	static constexpr int MAX_ITEMS = 2000;

private:
	eRect Line(const eRect& r, int index, int h) const;
	bool Visible(int index) const { return index >= first_visible && index < first_visible + visible_count; }
	// Item `index` with its mark as it fits in `chars` characters.
	std::string Shown(int index, int chars) const;

	char* items[MAX_ITEMS + 1] = {};
	const char* marks[MAX_ITEMS + 1] = {};
	int count = 0;
	int selected = -1;
	int drawn_selected = -1;
	int first_visible = 0;
	int visible_count = 0;
};
} // namespace xUi
