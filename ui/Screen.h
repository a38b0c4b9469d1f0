#pragma once
// The user-interface layer: 320 x 240 pixels of eRGBAColor words, row by row, that lie over
// the emulated picture while a menu is shown. Controls draw into it only what changed; it
// keeps its contents between frames and starts transparent.
//
//   xUi::DrawRect({8, 8, 138, 116}, xUi::COLOR_PANEL);
//   xUi::DrawRect(r, xUi::COLOR_FOCUS, xUi::COLOR_TEXT);	// recolour, keeping the text
//   xUi::DrawText(r, "menu");							// white, one line from r's top left
//
// Rectangles are on the layer; whatever lies outside it is left out. Each row counts the
// writes into it (RowWrites), so that the display compares only the rows
// whose count moved since it last looked; whoever writes into Screen() directly must count
// the rows itself (CountRowWrites).

#include "base/Types.h"
#include "ui/RGBAColor.h"
#include "ui/Rect.h"

namespace xUi
{
constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

dword* Screen();
// Writes into each of the HEIGHT rows (a rectangle's rows once each, text's pixels one by
// one), counted since the program started.
const dword* RowWrites();
void CountRowWrites(int top, int bottom);
void DrawRect(const eRect& r, const eRGBAColor& c);
// Sets every pixel of `r` that is not `keep` to `c`.
void DrawRect(const eRect& r, const eRGBAColor& c, const eRGBAColor& keep);
// Draws `text` glyph by glyph from the top left of `r`, as many whole glyphs as fit before
// r.right; lowercase letters use the capitals' glyphs. Only set glyph bits are written.
void DrawText(const eRect& r, const char* text);
} // namespace xUi
