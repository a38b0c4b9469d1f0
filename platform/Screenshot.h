#pragma once
// The user's screenshot: LSHIFT and SPACE held together (the Spectrum's SPACE and 1, a pair
// no game needs at once, and neither a reset nor a quit) store the emulated picture as
// `<last file's name>-NNN.png` beside the last opened file, or in the working directory
// when no file has been opened. NNN counts up from 001 past every picture already there;
// an existing file is never replaced.

namespace xPlatform
{
// Stores the picture under the next free name and says so on the status line; false (with
// the reason on the status line and standard error) when it cannot be written. `stored`,
// when given, receives the name used.
bool TakeScreenshot(const char** stored = nullptr);
// The base of the names ("/games/jet" for /games/jet.tap, "zorvexa" with no last file).
const char* ScreenshotBase();
} // namespace xPlatform
