#pragma once
// The "state format" option: the file format of "save state", the slots and the resume
// state, "sna" (the default) or "szx". The slots' names take its extension.

namespace xPlatform
{
// "sna" or "szx".
const char* OpStateFormat();
} // namespace xPlatform
