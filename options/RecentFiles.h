#pragma once
// The files opened last, newest first, at most RECENT_FILES of them, kept in the options
// file as one text ("recent", the names joined by '|'). A name that holds a '|'
// cannot be kept and is left out; one opened again moves to the front.
//
//   OpRememberRecent("/games/jet.tap");
//   for(const std::string& name : OpRecentFiles()) ...

#include <string>
#include <vector>

namespace xPlatform
{
constexpr size_t RECENT_FILES = 8;

std::vector<std::string> OpRecentFiles();
void OpRememberRecent(const char* name);
// The list without `name` (a file that is gone).
void OpForgetRecent(const char* name);
} // namespace xPlatform
