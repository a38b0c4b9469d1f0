// libFuzzer target: tapes of every format parsed, put into the recorder and played for a
// while (TapeImageCheck.h). The format is told by the file's signature as the formats
// define it, so the seeds of the four parser targets serve here unchanged and a mutation
// keeps its format: TZX ("ZXTape!"), CSW ("Compressed Square Wave"), PZX ("PZXT"), else TAP.

#include <cstring>
#include <iterator>

#include "tape/CswImage.h"
#include "tape/PzxImage.h"
#include "tape/TapImage.h"
#include "tape/TzxImage.h"
#include "tests/fuzz/TapeImageCheck.h"

namespace
{
struct eFormat
{
	const char* signature;
	const char* type;
	xFuzz::eParser parser;
};
const eFormat formats[] = {
	{"ZXTape!", "tzx", xTape::ParseTzx},
	{"Compressed Square Wave", "csw", xTape::ParseCsw},
	{"PZXT", "pzx", xTape::ParsePzx},
	{"", "tap", xTape::ParseTap},
};

const eFormat& FormatOf(const std::uint8_t* data, size_t size)
{
	for(const eFormat& f : formats)
	{
		const size_t n = std::strlen(f.signature);
		if(size >= n && std::memcmp(data, f.signature, n) == 0)
			return f;
	}
	return formats[std::size(formats) - 1];
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
	const eFormat& format = FormatOf(data, size);
	const int records = xFuzz::ParseAndCheck(format.parser, data, size);
	if(records >= 0)
		xFuzz::Play(format.type, data, size, records);
	return 0;
}
