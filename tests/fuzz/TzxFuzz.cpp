// libFuzzer target: TZX images through the parser and the recorder.

#include "tape/TzxImage.h"
#include "tests/tape/FuzzTapeImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
	return xFuzz::FuzzTapeImage(xTape::ParseTzx, "tzx", data, size);
}
