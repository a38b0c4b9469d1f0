#pragma once
// What programs SAVE to tape goes into a TAP file: the last opened file when it is a TAP,
// else NAME-saves.tap beside it (zorvexa-saves.tap in the working directory before any
// file was opened). The block is appended, the file replaced safely, and the file put into
// the tape recorder at the new block, so that a LOAD takes it back at once. The status
// line says "saved to tape: NAME", or why the block could not be kept.
//
//   SaveTapeBlocks(machine);   // once a frame, after the frame

#include <string>

class eVazeze;

namespace xPlatform
{
void SaveTapeBlocks(eVazeze& machine);
// The TAP file that saves go into.
std::string TapeSaveFile();
} // namespace xPlatform
