#pragma once
// The "state files" option: where the slots of "save state", the resume state and the
// screenshots of a game go, into a folder of their own beside the game ("in zorvexa/", the
// default: /games/jet.tap gives /games/zorvexa/jet.sna) so that the browser stays readable,
// or beside the game itself ("beside the game": /games/jet.sna). Stored in the options file
// only: the menu has no room left on a 240-line screen. Loading looks where storing puts.

#include "base/LoadError.h"

namespace xPlatform
{
// The folder's name, "zorvexa".
extern const char STATE_FOLDER[];
// The path of a file of the game `game` (a path with at least one character after its
// last separator) named `file`: the game's folder, then STATE_FOLDER/ when the option
// says so, then `file`. False when it would not fit in `size` bytes.
bool StateFilePath(const char* game, const char* file, char* out, size_t size);
// Makes the folder that holds `path` (made by StateFilePath) when the option puts the
// files in a folder of their own and it is not there yet. Anything else of that name in
// the way (a file, a link) is left alone and refused with the reason.
bool MakeStateFolder(const char* path, eLoadError* why);
} // namespace xPlatform
