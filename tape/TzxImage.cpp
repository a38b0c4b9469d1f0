#include "tape/TzxImage.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "tape/ImageReader.h"
#include "tape/PulseSource.h"
#include "tape/ZRle.h"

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

// The parser's state across blocks.
struct eTzxParse
{
	eTapeImage& tape;
	bool group_open = false;
	int skipped = 0;
	size_t first_skipped_at = 0;
	byte first_skipped_id = 0;
};

// A block's fields: `header` bytes of fixed fields, then a body whose length is the field
// at `length_at` (`length_width` bytes) times `length_scale`. `check` looks deeper into
// fields that the player relies on.
struct eTzxBlock
{
	byte id;
	byte header;
	byte length_at;
	byte length_width; // 0: no body
	byte length_scale;
	eRecord record;
	eKind kind;
	bool (*check)(eTzxParse& parse, eTapeBlock& block, const eImageReader& fields, eLoadError* why);
};

constexpr dword CLOCK = 3500000;

// 0x18: pause, rate, compression (1 run-length, 2 the same deflated), pulse count, data.
bool CheckCsw(eTzxParse& parse, eTapeBlock& block, const eImageReader& f, eLoadError* why)
{
	constexpr size_t DATA_AT = 14;
	if(f.Size() < DATA_AT)
		return Fail(why, "its fields need %zu bytes, it has %zu", DATA_AT, f.Size());
	const dword rate = f.Get(6, 3), compression = f.Get(9, 1);
	if(!rate || rate > CLOCK)
		return Fail(why, "sample rate %u Hz is out of range", rate);
	if(compression == 1)
		return true;
	if(compression != 2)
		return Fail(why, "compression type %u is neither run-length (1) nor Z-RLE (2)", compression);
	const std::vector<byte> head(f.At(0), f.At(DATA_AT));
	if(!InflateRecording(parse.tape, head, f.At(DATA_AT), f.Size() - DATA_AT, f.Get(10, 4), &block.at, &block.size, why))
		return false;
	block.inflated = true;
	return true;
}

bool CheckGeneral(eTzxParse&, eTapeBlock&, const eImageReader& f, eLoadError* why)
{
	if(!GeneralBlockValid(f.At(0), f.Size()))
		return Fail(why, "its symbol tables and streams do not fit together");
	return true;
}

bool CheckLevel(eTzxParse&, eTapeBlock&, const eImageReader& f, eLoadError* why)
{
	return f.Size() >= 5 || Fail(why, "it has no level");
}

// 0x33: (type, id, info) entries. Computers are type 0: ids 0-2 the 16K and 48K models,
// 3-5 the 128K ones; info 3 means "does not run on it", 1 "uses its special hardware".
bool CheckHardware(eTzxParse& parse, eTapeBlock&, const eImageReader& f, eLoadError*)
{
	bool runs_48 = false, refuses_48 = false, runs_128 = false, refuses_128 = false;
	for(size_t pos = 1; pos + 3 <= f.Size(); pos += 3)
	{
		const dword type = f.Get(pos, 1), id = f.Get(pos + 1, 1), info = f.Get(pos + 2, 1);
		if(type != 0 || id > 5)
			continue;
		bool& runs = id <= 2 ? runs_48 : runs_128;
		bool& refuses = id <= 2 ? refuses_48 : refuses_128;
		(info == 3 ? refuses : runs) = true;
	}
	if(runs_128 && (refuses_48 || !runs_48))
		parse.tape.need = eMachineNeed::SPECTRUM_128K;
	else if(runs_48 && refuses_128)
		parse.tape.need = eMachineNeed::SPECTRUM_48K;
	return true;
}

constexpr eTzxBlock tzx_blocks[] = {
	{0x10, 4, 2, 2, 1, RECORD_YES, eKind::TZX_STANDARD, nullptr},
	{0x11, 18, 15, 3, 1, RECORD_YES, eKind::TZX_TURBO, nullptr},
	{0x12, 4, 0, 0, 0, RECORD_RUN, eKind::TZX_TONE, nullptr},
	{0x13, 1, 0, 1, 2, RECORD_RUN, eKind::TZX_PULSES, nullptr},
	{0x14, 10, 7, 3, 1, RECORD_RUN, eKind::TZX_PURE, nullptr},
	{0x15, 8, 5, 3, 1, RECORD_YES, eKind::TZX_DIRECT, nullptr},
	{0x18, 4, 0, 4, 1, RECORD_YES, eKind::TZX_CSW, CheckCsw},
	{0x19, 4, 0, 4, 1, RECORD_YES, eKind::TZX_GENERAL, CheckGeneral},
	{0x20, 2, 0, 0, 0, RECORD_YES, eKind::TZX_PAUSE, nullptr},
	{0x21, 1, 0, 1, 1, RECORD_GROUP, eKind::INFO, nullptr},
	{0x22, 0, 0, 0, 0, RECORD_NONE, eKind::INFO, nullptr},
	{0x23, 2, 0, 0, 0, RECORD_YES, eKind::TZX_JUMP, nullptr},
	{0x24, 2, 0, 0, 0, RECORD_NONE, eKind::TZX_LOOP, nullptr},
	{0x25, 0, 0, 0, 0, RECORD_NONE, eKind::TZX_LOOP_END, nullptr},
	{0x26, 2, 0, 2, 2, RECORD_YES, eKind::TZX_CALL, nullptr},
	{0x27, 0, 0, 0, 0, RECORD_YES, eKind::TZX_RETURN, nullptr},
	{0x28, 2, 0, 2, 1, RECORD_YES, eKind::INFO, nullptr}, // select: plays on with the next block
	{0x2A, 4, 0, 4, 1, RECORD_YES, eKind::TZX_STOP_48K, nullptr},
	{0x2B, 4, 0, 4, 1, RECORD_NONE, eKind::TZX_LEVEL, CheckLevel},
	{0x30, 1, 0, 1, 1, RECORD_GROUP, eKind::INFO, nullptr},
	{0x31, 2, 1, 1, 1, RECORD_YES, eKind::INFO, nullptr},
	{0x32, 2, 0, 2, 1, RECORD_YES, eKind::INFO, nullptr},
	{0x33, 1, 0, 1, 3, RECORD_IF_COUNT, eKind::INFO, CheckHardware},
	{0x34, 8, 0, 0, 0, RECORD_YES, eKind::INFO, nullptr},
	{0x35, 20, 16, 4, 1, RECORD_YES, eKind::INFO, nullptr},
	{0x40, 4, 1, 3, 1, RECORD_YES, eKind::INFO, nullptr},
	{0x5A, 9, 0, 0, 0, RECORD_NONE, eKind::INFO, nullptr},
};

// The blocks of later format versions that this reader does not know: from 0x28 on each
// carries the length of its fields as a 32-bit number right after its ID.
constexpr eTzxBlock unknown_extension = {0, 4, 0, 4, 1, RECORD_NONE, eKind::INFO, nullptr};
constexpr byte FIRST_EXTENSION = 0x28;

const eTzxBlock* FindBlock(byte id)
{
	for(const eTzxBlock& block : tzx_blocks)
	{
		if(block.id == id)
			return &block;
	}
	return id >= FIRST_EXTENSION ? &unknown_extension : nullptr;
}

bool MakesPulses(eKind kind)
{
	return kind <= eKind::TZX_PAUSE;
}

void MakeRecord(eTzxParse& parse, const eTzxBlock& block, const eImageReader& fields)
{
	eTapeImage& tape = parse.tape;
	switch(block.record)
	{
	case RECORD_NONE: return;
	case RECORD_IF_COUNT:
		if(!fields.Get(block.length_at, block.length_width))
			return;
		break;
	case RECORD_YES:
	case RECORD_GROUP: break;
	case RECORD_RUN:
		// At the tape's start too: the recorder plays from the first record, so pulses
		// before it would never be played.
		if(parse.group_open)
			return;
		break;
	}
	tape.AddRecord();
	parse.group_open = block.record == RECORD_GROUP || block.record == RECORD_RUN;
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
	eTapeBlock stored = {dword(fields_at), dword(length), block->kind, id, false};
	if(block->check && !block->check(parse, stored, fields, why))
	{
		const std::string reason = why ? why->text : "";
		return Fail(why, "block 0x%02X at offset %zu: %s", id, pos, reason.c_str());
	}
	if(!parse.tape.Add(stored))
		return Fail(why, "more than %zu blocks", eTapeImage::MAX_BLOCKS);
	if(block == &unknown_extension && !parse.skipped++)
	{
		parse.first_skipped_at = pos;
		parse.first_skipped_id = id;
	}
	MakeRecord(parse, *block, fields);
	if(MakesPulses(block->kind))
		parse.tape.SetHasPulses();
	*next = fields_at + size_t(length);
	return true;
}
} // namespace

bool ParseTzx(eTapeImage& tape, const void* data, size_t size, eLoadError* why)
{
	const eImageReader image(data, size);
	if(!tape.Keep(data, size))
		return Fail(why, "a tape of %zu bytes is too large", size);
	// "ZXTape!", 0x1A, then the major and minor version; the header then reads as a glue
	// block (0x5A), as it does where two tapes were joined.
	static constexpr byte SIGNATURE[] = {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A};
	constexpr size_t HEADER_SIZE = 10, MAJOR_AT = 8, MAJOR = 1;
	if(!image.Has(0, HEADER_SIZE) || !std::equal(SIGNATURE, SIGNATURE + sizeof(SIGNATURE), image.At(0)))
		return Fail(why, "it does not start with the TZX signature \"ZXTape!\"");
	if(image.Get(MAJOR_AT, 1) != MAJOR)
		return Fail(why, "version %u.%u is not a version 1 TZX", image.Get(MAJOR_AT, 1), image.Get(MAJOR_AT + 1, 1));
	eTzxParse parse{tape};
	for(size_t pos = 0; pos < image.Size();)
	{
		if(!ParseBlock(parse, image, pos, &pos, why))
			return false;
	}
	tape.closing = eClosing::WHEN_SHORT;
	if(parse.skipped)
	{
		char text[120];
		std::snprintf(text, sizeof(text), "stepped over %d block%s of unknown kinds (the first 0x%02X at offset %zu)",
			parse.skipped, parse.skipped > 1 ? "s" : "", parse.first_skipped_id, parse.first_skipped_at);
		tape.skipped = text;
	}
	return true;
}
} // namespace xTape
