#pragma once
// The options file "zorvexa.xml" (in the profile folder): read once at start-up, written
// once at shut-down.
//
//   <Zorvexa><Options><last_file>/</last_file><joystick>kempston</joystick>...</Options></Zorvexa>
//
// Each element under "Options" names an option, with '_' for every space, and holds its
// value as text. Reading ignores the root's name and unknown elements; when at least one
// element was read every option is applied. One mistake costs only itself: a value outside
// an option's list keeps that option's default, and a file that is not well-formed XML (cut
// short, an element left open) still gives the elements before the damage. Each mistake is
// named in one line (status line and standard error), and the file is kept as it was beside
// itself as "zorvexa.xml.bad" (once: an earlier copy is never replaced) before the store at
// exit rewrites it. A file that cannot be used at all (larger than MAX_FILE_SIZE, not a
// regular file) is reported the same way and leaves every option at its default. Writing
// keeps the options marked `stored`, in list order, and replaces the file only once the new
// one is complete, so a failed write keeps the previous settings; a symbolic link to the
// user's own file beside it has that file replaced, and the link stays.
//
// Start-up also removes what an interrupted store left: the temporary files of runs that
// no longer exist, beside the options file and in the last file's folder.

#include <cstddef>
#include <string>
#include <vector>

#include "base/LoadError.h"

namespace xOptions
{
// Sorts the option list, reads the options file and applies the options.
void Load();
// Writes the options file; false (reported on the status line and standard error) when it
// could not be.
bool Store();
// What a read found wrong besides the values it set.
struct eReadReport
{
	std::string damage;					// why the document is not well-formed XML ("" when it is)
	std::vector<std::string> not_taken; // `joystick "banana"`: values that no option took

	void NotTaken(const char* element, const char* text);
	bool Mistakes() const { return !damage.empty() || !not_taken.empty(); }
};

// Sets the options from a document held in memory and applies them. True when the document
// held at least one option element (before its damage, if any); false otherwise, with the
// reason in `why` when it could not be read at all (nothing is set or applied then).
bool Read(const char* text, size_t size, eLoadError* why, eReadReport* report = nullptr);

constexpr const char* FILE_NAME = "zorvexa.xml";
// Far beyond any options file this program writes (about 500 bytes).
constexpr size_t MAX_FILE_SIZE = size_t(1) << 20;
} // namespace xOptions
