#pragma once
// The font built into the program, for when the font file is missing: the printable ASCII
// glyphs 20h-7Fh of the user interface's own font, six rows each (rows 1-6 of the file's
// layout). Every other code shows the box of 7Fh.

#include "base/Types.h"

namespace xUi
{
constexpr int BUILTIN_FIRST = 0x20;
constexpr int BUILTIN_GLYPHS = 0x60;
constexpr int BUILTIN_ROWS = 6;
extern const byte builtin_glyphs[BUILTIN_GLYPHS][BUILTIN_ROWS];
} // namespace xUi
