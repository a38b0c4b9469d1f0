// libFuzzer target: TAP images through the parser and the recorder.

#include "tape/TapImage.h"
#include "tests/tape/FuzzTapeImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
	return xFuzz::FuzzTapeImage(xTape::ParseTap, "tap", data, size);
}
