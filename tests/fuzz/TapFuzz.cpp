// libFuzzer target: the TAP parser and the image it builds (playing: TapePlayFuzz.cpp).

#include "tape/TapImage.h"
#include "tests/fuzz/TapeImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
	xFuzz::ParseAndCheck(xTape::ParseTap, data, size);
	return 0;
}
