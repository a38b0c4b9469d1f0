#pragma once
// The edit line of 48K BASIC, filled from outside as if it had been typed. The line is
// given as the bytes BASIC keeps (keywords as their tokens), so nothing depends on how the
// ROM turns key presses into keywords: the Sinclair ROM's one-key entry and a replacement
// ROM's spelled-out keywords both take the line the same way once ENTER is pressed.
//
// BASIC keeps the edit line at E_LINE, ended by 0Dh and the 80h end marker, followed by the
// work space (WORKSP) and the calculator stack (STKBOT to STKEND). Putting N bytes in moves
// all of that up by N, moves those three pointers with it, and leaves the cursor (K_CUR)
// after the new bytes, which is what typing them would have done.
//
//   static const byte load[] = {0xEF, '"', '"'}; // LOAD ""
//   if(FillEditLine(*machine, load, sizeof(load))) ... press ENTER ...

#include <cstddef>

#include "base/Types.h"

class eVazeze;

namespace xPlatform
{
// False, changing nothing, unless BASIC waits with an empty edit line in sensible memory
// and the line fits below the stack.
bool FillEditLine(eVazeze& machine, const byte* line, size_t size);

// Whether the 128K ROM is the Sinclair 128K editor, whose menu offers "Tape Loader"; the
// open replacement ROMs hand over to 48K BASIC at once.
bool Has128kEditorMenu(const eVazeze& machine);
} // namespace xPlatform
