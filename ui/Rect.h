#pragma once
// eRect: a rectangle in pixels; right and bottom are exclusive, so it covers the columns
// left .. right - 1 and the rows top .. bottom - 1, and is empty when right <= left or
// bottom <= top. Controls keep theirs relative to their parent.

namespace xUi
{
struct eRect
{
	int left = 0, top = 0, right = 0, bottom = 0;

	int Width() const { return right - left; }
	int Height() const { return bottom - top; }
	bool Empty() const { return right <= left || bottom <= top; }
	eRect Moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
	bool operator==(const eRect&) const = default;
};
} // namespace xUi
