// libFuzzer target: the PZX parser and the image it builds (playing: TapePlayFuzz.cpp).

#include "tape/PzxImage.h"
#include "tests/fuzz/TapeImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
	xFuzz::ParseAndCheck(xTape::ParsePzx, data, size);
	return 0;
}
