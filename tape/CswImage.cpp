#include "tape/CswImage.h"

#include <vector>

#include "tape/ImageReader.h"
#include "tape/ZRle.h"

namespace xTape
{
namespace
{
constexpr size_t MAJOR_AT = 0x17;
constexpr dword RUN_LENGTH = 1, Z_RLE = 2;
constexpr dword CLOCK = 3500000;

// Version 1: the whole file is the block; the player reads its header.
constexpr size_t V1_HEADER_SIZE = 0x20;
constexpr size_t V1_RATE_AT = 0x19, V1_COMPRESSION_AT = 0x1B;

// Version 2.
constexpr size_t V2_HEADER_SIZE = 0x34;
constexpr size_t V2_RATE_AT = 0x19, V2_PULSES_AT = 0x1D, V2_COMPRESSION_AT = 0x21, V2_FLAGS_AT = 0x22, V2_EXTENSION_AT = 0x23;

// The fields of a TZX level block (0x2B): length, level.
constexpr size_t LEVEL_FIELDS = 5;

void Put(std::vector<byte>* to, std::uint64_t value, int width)
{
	for(int i = 0; i < width; ++i)
		to->push_back(byte(value >> (8 * i)));
}

bool ParseV1(eTapeImage& tape, const eImageReader& image, const void* data, size_t size, eLoadError* why)
{
	if(!image.Has(0, V1_HEADER_SIZE))
		return Fail(why, "header needs %zu bytes, the file has %zu", V1_HEADER_SIZE, size);
	if(image.Get(V1_COMPRESSION_AT, 1) != RUN_LENGTH)
		return Fail(why, "compression type %u is not run-length (1)", image.Get(V1_COMPRESSION_AT, 1));
	const dword rate = image.Get(V1_RATE_AT, 2);
	if(!rate || CLOCK / rate == 0)
		return Fail(why, "sample rate %u Hz is out of range", rate);
	if(!tape.Keep(data, size))
		return Fail(why, "a tape of %zu bytes is too large", size);
	tape.Add({0, dword(size), eKind::CSW_FILE, 0, false});
	tape.AddRecord();
	return true;
}

bool ParseV2(eTapeImage& tape, const eImageReader& image, const void* data, size_t size, eLoadError* why)
{
	if(!image.Has(0, V2_HEADER_SIZE))
		return Fail(why, "a version 2 header needs %zu bytes, the file has %zu", V2_HEADER_SIZE, size);
	const size_t data_at = V2_HEADER_SIZE + image.Get(V2_EXTENSION_AT, 1);
	if(data_at > size)
		return Fail(why, "its header extension of %zu bytes runs past the end of the file", data_at - V2_HEADER_SIZE);
	const dword rate = image.Get(V2_RATE_AT, 4), compression = image.Get(V2_COMPRESSION_AT, 1);
	if(!rate || rate > CLOCK)
		return Fail(why, "sample rate %u Hz is out of range", rate);
	if(compression != RUN_LENGTH && compression != Z_RLE)
		return Fail(why, "compression type %u is neither run-length (1) nor Z-RLE (2)", compression);
	if(!tape.Keep(data, size))
		return Fail(why, "a tape of %zu bytes is too large", size);
	const dword pulses = image.Get(V2_PULSES_AT, 4);
	// The fields of a TZX recording block (0x18) that the recording plays as: length (which
	// the player does not read), pause after it (none), 24-bit rate, compression
	// (run-length, once inflated), pulse count.
	std::vector<byte> head;
	Put(&head, 0, 4);
	Put(&head, 0, 2);
	Put(&head, rate, 3);
	Put(&head, RUN_LENGTH, 1);
	Put(&head, pulses, 4);
	eTapeBlock recording{0, 0, eKind::TZX_CSW, 0, true};
	const byte* run_lengths = image.At(data_at);
	const size_t length = size - data_at;
	if(compression == Z_RLE)
	{
		if(!InflateRecording(tape, head, run_lengths, length, pulses ? pulses : ~dword(0), &recording.at, &recording.size, why))
			return false;
	}
	else
	{
		head.insert(head.end(), run_lengths, run_lengths + length);
		recording.at = tape.KeepInflated(head);
		recording.size = dword(head.size());
	}
	// The level is high before a recording plays: one that starts low sets it first.
	if(!(image.Get(V2_FLAGS_AT, 1) & 1))
	{
		std::vector<byte> level;
		Put(&level, 1, 4);
		Put(&level, 0, 1);
		tape.Add({tape.KeepInflated(level), dword(LEVEL_FIELDS), eKind::TZX_LEVEL, 0, true});
		tape.AddRecord();
	}
	tape.Add(recording);
	if(!tape.RecordCount())
		tape.AddRecord();
	return true;
}
} // namespace

bool ParseCsw(eTapeImage& tape, const void* data, size_t size, eLoadError* why)
{
	const eImageReader image(data, size);
	const bool v2 = image.Has(0, MAJOR_AT + 1) && image.Get(MAJOR_AT, 1) == 2;
	if(!(v2 ? ParseV2(tape, image, data, size, why) : ParseV1(tape, image, data, size, why)))
		return false;
	tape.SetHasPulses();
	tape.closing = eClosing::ALWAYS;
	return true;
}
} // namespace xTape
