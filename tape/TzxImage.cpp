#include "tape/TzxImage.h"

#include "tape/ImageReader.h"

namespace xTape
{
namespace
{
// Which block records a block makes before its pulses.
enum eRecord
{
	RECORD_NONE,
	RECORD_YES,
	RECORD_GROUP,	 // a record that the following run blocks belong to
	RECORD_RUN,		 // part of the open group, else a record opening one
	RECORD_IF_COUNT, // a record unless the block's count field is 0
};

// The parser's state across blocks: only one loop is remembered.
struct eTzxParse
{
	ePulseStream& tape;
	size_t loop_start = 0;
	dword repetitions = 0;
};

// A block's fields: `header` bytes of fixed fields, then a body whose length is the field
// at `length_at` (`length_width` bytes) times `length_scale`.
struct eTzxBlock
{
	byte id;
	byte header;
	byte length_at;
	byte length_width; // 0: no body
	byte length_scale;
	eRecord record;
	bool (*pulses)(eTzxParse& parse, const eImageReader& fields, size_t header);
};

constexpr dword LONGEST = ePulseStream::STOP_MARKER - 1;

bool NoPulses(eTzxParse&, const eImageReader&, size_t)
{
	return true;
}

bool DataBlock(eTzxParse& parse, const eImageReader& fields, size_t header, const eDataBlock& block)
{
	return parse.tape.AppendDataBlock(block, fields.At(header), fields.Size() - header);
}

bool StandardData(eTzxParse& parse, const eImageReader& fields, size_t header)
{
	const byte first = fields.Size() > header ? *fields.At(header) : 0xFF;
	return DataBlock(parse, fields, header, eDataBlock::Standard(first, fields.Get(0, 2)));
}

bool TurboData(eTzxParse& parse, const eImageReader& f, size_t header)
{
	const eDataBlock block = {f.Get(0, 2), f.Get(2, 2), f.Get(4, 2), f.Get(6, 2), f.Get(8, 2), int(f.Get(10, 2)), f.Get(13, 2),
		int(f.Get(12, 1))};
	return DataBlock(parse, f, header, block);
}

bool PureData(eTzxParse& parse, const eImageReader& f, size_t header)
{
	const eDataBlock block = {0, 0, 0, f.Get(0, 2), f.Get(2, 2), eDataBlock::NO_PILOT, f.Get(5, 2), int(f.Get(4, 1))};
	return DataBlock(parse, f, header, block);
}

bool PureTone(eTzxParse& parse, const eImageReader& f, size_t)
{
	return parse.tape.AddRun(f.Get(0, 2), f.Get(2, 2));
}

bool PulseSequence(eTzxParse& parse, const eImageReader& f, size_t header)
{
	const size_t count = f.Get(0, 1);
	if(!parse.tape.Reserve(count))
		return false;
	for(size_t i = 0; i < count; ++i)
		parse.tape.Put(f.Get(header + 2 * i, 2));
	return true;
}

// Samples as a level over time: a pulse ends wherever the sampled level changes, and the
// time since the last change ends the block as one more pulse, even when it is 0.
bool DirectRecording(eTzxParse& parse, const eImageReader& f, size_t header)
{
	const dword per_sample = f.Get(0, 2), pause = f.Get(2, 2);
	const int last_bits = int(f.Get(4, 1)) > 8 ? 8 : int(f.Get(4, 1));
	const size_t count = f.Size() - header;
	const size_t bits = count ? (count - 1) * 8 + size_t(last_bits) : 0;
	const byte* samples = f.At(header);
	int level = 0;
	std::uint64_t time = 0;
	for(size_t i = 0; i < bits; ++i)
	{
		time += per_sample;
		const int sample = (samples[i / 8] >> (7 - i % 8)) & 1;
		if(sample == level)
			continue;
		if(!parse.tape.Add(time > LONGEST ? LONGEST : dword(time)))
			return false;
		level ^= 1;
		time = 0;
	}
	if(!parse.tape.Add(time > LONGEST ? LONGEST : dword(time)))
		return false;
	return !pause || parse.tape.Add(pause * ePulseStream::TACTS_PER_MS);
}

bool PauseOrStop(eTzxParse& parse, const eImageReader& f, size_t)
{
	if(const dword pause = f.Get(0, 2))
		return parse.tape.Add(pause * ePulseStream::TACTS_PER_MS);
	return parse.tape.Add(ePulseStream::TACTS_PER_MS) && parse.tape.Add(ePulseStream::STOP_MARKER);
}

bool LoopStart(eTzxParse& parse, const eImageReader& f, size_t)
{
	parse.repetitions = f.Get(0, 2);
	parse.loop_start = parse.tape.Size();
	return true;
}

bool LoopEnd(eTzxParse& parse, const eImageReader&, size_t)
{
	if(!parse.repetitions)
		return true;
	const dword times = parse.repetitions - 1;
	parse.repetitions = 0;
	return parse.tape.Repeat(parse.loop_start, times);
}

constexpr eTzxBlock tzx_blocks[] = {
	{0x10, 4, 2, 2, 1, RECORD_YES, StandardData},
	{0x11, 18, 15, 3, 1, RECORD_YES, TurboData},
	{0x12, 4, 0, 0, 0, RECORD_RUN, PureTone},
	{0x13, 1, 0, 1, 2, RECORD_RUN, PulseSequence},
	{0x14, 10, 7, 3, 1, RECORD_RUN, PureData},
	{0x15, 8, 5, 3, 1, RECORD_YES, DirectRecording},
	{0x20, 2, 0, 0, 0, RECORD_YES, PauseOrStop},
	{0x21, 1, 0, 1, 1, RECORD_GROUP, NoPulses},
	{0x22, 0, 0, 0, 0, RECORD_NONE, NoPulses},
	{0x23, 2, 0, 0, 0, RECORD_YES, NoPulses},
	{0x24, 2, 0, 0, 0, RECORD_NONE, LoopStart},
	{0x25, 0, 0, 0, 0, RECORD_NONE, LoopEnd},
	{0x26, 2, 0, 2, 2, RECORD_YES, NoPulses},
	{0x27, 0, 0, 0, 0, RECORD_YES, NoPulses},
	{0x28, 2, 0, 2, 1, RECORD_YES, NoPulses},
	{0x2A, 4, 0, 4, 1, RECORD_YES, NoPulses},
	{0x30, 1, 0, 1, 1, RECORD_GROUP, NoPulses},
	{0x31, 2, 1, 1, 1, RECORD_YES, NoPulses},
	{0x32, 2, 0, 2, 1, RECORD_YES, NoPulses},
	{0x33, 1, 0, 1, 3, RECORD_IF_COUNT, NoPulses},
	{0x34, 8, 0, 0, 0, RECORD_YES, NoPulses},
	{0x35, 20, 16, 4, 1, RECORD_YES, NoPulses},
	{0x40, 4, 1, 3, 1, RECORD_YES, NoPulses},
	{0x5A, 9, 0, 0, 0, RECORD_NONE, NoPulses},
};

const eTzxBlock* FindBlock(byte id)
{
	for(const eTzxBlock& block : tzx_blocks)
	{
		if(block.id == id)
			return &block;
	}
	return nullptr;
}

void MakeRecord(ePulseStream& tape, const eTzxBlock& block, const eImageReader& fields)
{
	switch(block.record)
	{
	case RECORD_NONE:
		break;
	case RECORD_IF_COUNT:
		if(fields.Get(block.length_at, block.length_width))
			tape.AddBlock();
		break;
	case RECORD_YES:
		tape.AddBlock();
		break;
	case RECORD_GROUP:
		tape.AddBlock();
		tape.OpenGroup();
		break;
	case RECORD_RUN:
		if(tape.BlockCount() && !tape.GroupOpen())
		{
			tape.AddBlock();
			tape.OpenGroup();
		}
		break;
	}
}

// Reads the block at `pos`; its end in `next`.
bool ParseBlock(eTzxParse& parse, const eImageReader& image, size_t pos, size_t* next, eLoadError* why)
{
	const byte id = *image.At(pos);
	const eTzxBlock* block = FindBlock(id);
	if(!block)
		return Fail(why, "unknown block 0x%02X at offset %zu", id, pos);
	const size_t fields_at = pos + 1;
	std::uint64_t length = block->header;
	if(image.Has(fields_at, block->header) && block->length_width)
		length += std::uint64_t(image.Get(fields_at + block->length_at, block->length_width)) * block->length_scale;
	if(!image.Has(fields_at, block->header) || length > image.Left(fields_at))
		return Fail(why, "block 0x%02X at offset %zu runs past the end of the file", id, pos);
	const eImageReader fields(image.At(fields_at), size_t(length));
	ePulseStream& tape = parse.tape;
	const size_t size = tape.Size();
	const int records = tape.BlockCount();
	MakeRecord(tape, *block, fields);
	if(!block->pulses(parse, fields, block->header))
	{
		tape.Rollback(size, records);
		return Fail(why, "block 0x%02X at offset %zu: more than %zu pulses", id, pos, ePulseStream::MAX_PULSES);
	}
	*next = fields_at + size_t(length);
	return true;
}
} // namespace

bool ParseTzx(ePulseStream& tape, const void* data, size_t size, eLoadError* why)
{
	const eImageReader image(data, size);
	eTzxParse parse{tape};
	bool whole = true;
	for(size_t pos = 0; pos < image.Size() && whole;)
		whole = ParseBlock(parse, image, pos, &pos, why);
	if(tape.Size() && tape.PulseAt(tape.Size() - 1) < ePulseStream::CLOSING_PULSE)
		tape.Add(ePulseStream::CLOSING_PULSE);
	return whole;
}
} // namespace xTape
