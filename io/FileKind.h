#pragma once
// What a file-system entry is, in words for a message: "a folder", "a FIFO", "a socket",
// "a device", "a symbolic link"; "not a regular file" for anything else. Readers refuse
// everything but a regular file, and stores replace nothing else.

#include <sys/types.h>

namespace xIo
{
const char* KindOf(mode_t mode);
} // namespace xIo
