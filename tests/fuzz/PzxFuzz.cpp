// libFuzzer target: PZX images through the parser and the recorder.

#include "tape/PzxImage.h"
#include "tests/tape/FuzzTapeImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
	return xFuzz::FuzzTapeImage(xTape::ParsePzx, "pzx", data, size);
}
