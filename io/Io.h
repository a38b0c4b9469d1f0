#pragma once
// File-system helpers: where profile files (the options file) and resource files (ROM
// images, the font) live, and the root-folder test of the file browser. Both folder
// prefixes are empty, so every path is the bare name relative to the working directory.
// The results share one static buffer of 1024 bytes that the next call overwrites; a name
// that does not fit gives an empty result rather than a cut path, so nothing opens a
// different file than the one asked for.

#include <string>
#include <vector>

namespace xIo
{
constexpr int MAX_PATH_LEN = 1024;

const char* ProfilePath(const char* name);
const char* ResourcePath(const char* name);
bool PathIsRoot(const char* path);

// Resource files that could not be read whole, in the order they were noted, for the
// message that tells the user what is missing and where it was looked for.
void NoteMissing(const char* name);
const std::vector<std::string>& MissingResources();
void ForgetMissing();
// The folder that resources and the bare names above are relative to: the working
// directory, with a final '/'; "./" when it cannot be found.
std::string WorkingFolder();
} // namespace xIo
