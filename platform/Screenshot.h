#pragma once
// The user's screenshot: LSHIFT and SPACE held together (the Spectrum's SPACE and 1, a pair
// no game needs at once, and neither a reset nor a quit) store the emulated picture as
// `<last file's name>-NNN.png` in the folder of the game's states (options/OptionStateFolder.h:
// zorvexa/ beside the last opened file, or beside it), or in the working directory
// when no file has been opened. NNN counts up from 001 past every picture already there.
// The picture is written whole to a temporary file first and then given the first free
// name by a move that never replaces a file, so no existing picture is lost and no empty
// one is ever left. A last file whose name leaves no room for the number is refused, never
// cut.

#include "base/LoadError.h"
#include "base/Types.h"

namespace xPlatform
{
// Stores the picture under the next free name and reports the outcome to the user (the
// status line; a failure also on standard error). `stored`, when given, receives the name.
bool TakeScreenshot(const char** stored = nullptr);
// The same without reporting: false with the reason.
bool StoreScreenshot(const byte* screen, const char** stored, eLoadError* why);
// The base of the names ("/games/zorvexa/jet" for /games/jet.tap, "zorvexa" with no last file), in
// a static buffer of 1024 bytes; null (with the reason) when the name would not fit.
const char* ScreenshotBase(eLoadError* why = nullptr);
} // namespace xPlatform
