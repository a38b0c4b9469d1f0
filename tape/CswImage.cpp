/*
 * Checks a CSW header and, once it passes, registers the whole file as one block without decoding
 * any pulse.
 */
#include "tape/CswImage.h"

#include "tape/ImageReader.h"

namespace xTape
{
namespace
{
constexpr size_t HEADER_SIZE = 32;
constexpr size_t RATE_AT = 25, COMPRESSION_AT = 27;
constexpr dword RUN_LENGTH = 1;
constexpr dword CLOCK = 3500000;
} // namespace

bool ParseCsw(eTapeImage& tape, const void* data, size_t size, eLoadError* why)
{
	const eImageReader image(data, size);
	// Keeps the fixed header offsets read below inside the file.
	if(!image.Has(0, HEADER_SIZE))
		return Fail(why, "header needs %zu bytes, the file has %zu", HEADER_SIZE, size);
	if(image.Get(COMPRESSION_AT, 1) != RUN_LENGTH)
		return Fail(why, "compression type %u is not run-length (1)", image.Get(COMPRESSION_AT, 1));
	const dword rate = image.Get(RATE_AT, 2);
	// Zero is tested first because it is the divisor; 44100 Hz gives 79 T-states a sample.
	if(!rate || CLOCK / rate == 0)
		return Fail(why, "sample rate %u Hz is out of range", rate);
	if(!tape.Keep(data, size))
		return Fail(why, "a tape of %zu bytes is too large", size);
	// The block starts at offset 0, so it includes the header.
	tape.Add({0, dword(size), eKind::CSW_FILE, 0, false});
	tape.AddRecord();
	tape.SetHasPulses();
	tape.closing = eClosing::ALWAYS;
	return true;
}
} // namespace xTape
