// libFuzzer target: CSW version 2 recordings. The input's first byte chooses the
// compression (bit 0: Z-RLE, the rest deflated here so that the fuzzer reaches the inflated
// data rather than zlib's checks), the polarity (bit 1) and whether the pulse count is
// given (bit 2); the second byte is the header extension's length (its bytes come from the
// input); the rest is the run-length data. The image is checked as every tape's is, then
// played.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tape/CswImage.h"
#include "tests/fuzz/TapeImageCheck.h"

namespace
{
void Put(std::vector<std::uint8_t>* to, std::uint32_t value, int width)
{
	for(int i = 0; i < width; ++i)
		to->push_back(std::uint8_t(value >> (8 * i)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
	if(size < 2)
		return 0;
	const bool z_rle = data[0] & 1, high = data[0] & 2, counted = data[0] & 4;
	const std::uint8_t extension = data[1];
	const std::uint32_t rates[] = {44100, 22050, 3500000, 96000, 1, 0};
	const std::uint32_t rate = rates[(data[0] >> 3) % 6];
	std::vector<std::uint8_t> runs(data + 2, data + size);
	const std::string signature = "Compressed Square Wave";
	std::vector<std::uint8_t> file(signature.begin(), signature.end());
	file.push_back(0x1A);
	file.push_back(2);
	file.push_back(0);
	Put(&file, rate, 4);
	Put(&file, counted ? std::uint32_t(runs.size()) : 0, 4);
	file.push_back(z_rle ? 2 : 1);
	file.push_back(high ? 1 : 0);
	file.push_back(extension);
	file.resize(file.size() + 16, 'f');
	if(z_rle)
	{
		uLongf packed_size = compressBound(uLong(runs.size()));
		std::vector<std::uint8_t> packed(packed_size);
		if(compress(packed.data(), &packed_size, runs.data(), uLong(runs.size())) != Z_OK)
			return 0;
		packed.resize(packed_size);
		runs = packed;
	}
	file.insert(file.end(), runs.begin(), runs.end());
	const int records = xFuzz::ParseAndCheck(xTape::ParseCsw, file.data(), file.size());
	if(records >= 0)
		xFuzz::Play("csw", file.data(), file.size(), records);
	return 0;
}
