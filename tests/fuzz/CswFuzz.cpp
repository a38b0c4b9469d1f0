// libFuzzer target: the CSW parser and the image it builds (playing: TapePlayFuzz.cpp).

#include "tape/CswImage.h"
#include "tests/fuzz/TapeImageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
	xFuzz::ParseAndCheck(xTape::ParseCsw, data, size);
	return 0;
}
