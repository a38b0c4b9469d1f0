// libFuzzer target: CSW images through the parser and the recorder.

#include "tape/CswImage.h"
#include "tests/tape/FuzzTapeImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
	return xFuzz::FuzzTapeImage(xTape::ParseCsw, "csw", data, size);
}
