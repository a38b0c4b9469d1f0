#pragma once
// The parts of a path, for everything that names a file after another one (the last file's
// folder, its game name, the state files beside it) or shows a file's name alone. Both '/'
// and '\' separate folders, so that names written on other systems split the same way.
//
//   xIo::BaseName("/games/jet.tap")      // "jet.tap"
//   xIo::FolderLength("/games/jet.tap")  // 7: "/games/", up to and including the separator

#include <cstddef>

namespace xIo
{
bool IsSeparator(char c);
// The name after the last separator: the whole path when it has none, "" when it ends with one.
const char* BaseName(const char* path);
// The length of the folder part: up to and including the last separator, 0 when there is none.
size_t FolderLength(const char* path);
} // namespace xIo
