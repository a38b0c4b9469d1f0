#pragma once
// The options file "zorvexa.xml" (in the profile folder): read once at start-up, written
// once at shut-down.
//
//   <Zorvexa><Options><last_file>/</last_file><joystick>kempston</joystick>...</Options></Zorvexa>
//
// Each element under "Options" names an option, with '_' for every space, and holds its
// value as text. Reading ignores the root's name, unknown elements and values outside an
// option's list; when at least one element was read every option is applied. A file that
// cannot be used (larger than MAX_FILE_SIZE, nested deeper than the XML reader allows, not
// XML at all, not a regular file) is reported in one line and leaves every option at its
// default. Writing keeps the options marked `stored`, in list order, and replaces the file
// only once the new one is complete, so a failed write keeps the previous settings; when
// the file is a symbolic link, the file it points to is replaced and the link stays.
//
// Start-up also removes what an interrupted store left: the temporary files of runs that
// no longer exist, beside the options file and in the last file's folder.

#include <cstddef>

#include "base/LoadError.h"

namespace xOptions
{
// Sorts the option list, reads the options file and applies the options.
void Load();
// Writes the options file; false (reported on the status line and standard error) when it
// could not be.
bool Store();
// Sets the options from a document held in memory and applies them. True when the document
// held at least one option element; false otherwise, with the reason in `why` when it could
// not be read at all (nothing is set or applied then).
bool Read(const char* text, size_t size, eLoadError* why);

constexpr const char* FILE_NAME = "zorvexa.xml";
// Far beyond any options file this program writes (about 500 bytes).
constexpr size_t MAX_FILE_SIZE = size_t(1) << 20;
} // namespace xOptions
