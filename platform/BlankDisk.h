#pragma once
// A new blank disk: a formatted TR-DOS disk (80 cylinders, two sides, an empty catalogue
// and the system sector that TR-DOS reads) written as a TRD file beside the last file, in
// a name no file has: blank.trd, else blank-2.trd, ... The file is created, never
// replaced: a file that appears under the name in between makes it fail.
//
//   const std::string name = MakeBlankDisk(OpLastFile(), &why);   // "" on failure
//   InsertBlankDisk(handler);   // the menu's "new disk"

#include <string>

#include "base/LoadError.h"

namespace xPlatform
{
constexpr size_t BLANK_TRD_SIZE = 80 * 2 * 16 * 256;

// The bytes of the blank disk's TRD image.
std::string BlankTrd();
// Creates the image in the folder of the file `beside` (the working directory when it
// names no file);
// its name, or empty with the reason in `why`.
std::string MakeBlankDisk(const char* beside, eLoadError* why);

class eHandler;
// Makes a blank disk beside the last file and opens it, without auto-play, into the drive
// the "drive" option names; the outcome goes to the status line.
bool InsertBlankDisk(eHandler& handler);
} // namespace xPlatform
