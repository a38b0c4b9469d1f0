// libFuzzer target: the TZX parser and the image it builds (playing: TapePlayFuzz.cpp).

#include "tape/TzxImage.h"
#include "tests/fuzz/TapeImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
	xFuzz::ParseAndCheck(xTape::ParseTzx, data, size);
	return 0;
}
