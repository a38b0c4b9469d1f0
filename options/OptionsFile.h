#pragma once
// The options file "zorvexa.xml" (in the profile folder): read once at start-up, written
// once at shut-down.
//
//   <Zorvexa><Options><last_file>/</last_file><joystick>kempston</joystick>...</Options></Zorvexa>
//
// Each element under "Options" names an option, with '_' for every space, and holds its
// value as text. Reading ignores the root's name, unknown elements and values outside an
// option's list; when at least one element was read every option is applied. Writing keeps
// the options marked `stored`, in list order, and replaces the file only once the new one
// is complete, so a failed write keeps the previous settings.

class TiXmlDocument;

namespace xOptions
{
// Sorts the option list, reads the options file and applies the options.
void Load();
// Writes the options file; false (with one line on standard error) when it could not be.
bool Store();
// Sets the options from a parsed document and applies them; false when the document holds
// no option element (nothing is set or applied then).
bool Read(const TiXmlDocument& doc);

constexpr const char* FILE_NAME = "zorvexa.xml";
} // namespace xOptions
