/*
 * Walks a PZX file block by block, checks that each block fits the file and its fields fit the
 * block, and lists the blocks in an eTapeImage. An unknown tag becomes an INFO block. As the list
 * grows, eRecords decides from the block kinds where playing may start. A refusal can leave the
 * tape partly filled, so the caller must discard it.
 */
#include "tape/PzxImage.h"

#include <cstdio>
#include <cstring>

#include "tape/ImageReader.h"

namespace xTape
{
namespace
{
constexpr size_t BLOCK_HEADER = 8; // tag and size

struct eTag
{
	// Four letters and a terminating zero, so the tag can be printed with %s; FindTag compares
	// just the letters.
	char tag[5];
	eKind kind;
	size_t min_size; // the fixed fields
};

constexpr eTag tags[] = {
	{"PZXT", eKind::INFO, 2},
	{"PULS", eKind::PZX_PULSES, 0},
	{"DATA", eKind::PZX_DATA, 8},
	{"PAUS", eKind::PZX_PAUSE, 4},
	{"BRWS", eKind::BROWSE, 0},
	{"STOP", eKind::PZX_STOP, 2},
};

const eTag* FindTag(const byte* at)
{
	for(const eTag& t : tags)
	{
		if(!std::memcmp(at, t.tag, 4))
			return &t;
	}
	return nullptr;
}

// Pulses cut inside an entry would make the player read a half entry.
bool PulsesWhole(const eImageReader& f)
{
	size_t pos = 0;
	while(pos < f.Size())
	{
		if(!f.Has(pos, 2))
			return false;
		// A word above 0x8000 is a repeat count with the length after it, and a length word with
		// its top bit set needs one more word. So 0x8003, 0x8001, 0x86A0 is one entry of six
		// bytes.
		dword word = f.Get(pos, 2);
		pos += 2;
		if(word > 0x8000)
		{
			if(!f.Has(pos, 2))
				return false;
			word = f.Get(pos, 2);
			pos += 2;
		}
		if(word >= 0x8000)
		{
			if(!f.Has(pos, 2))
				return false;
			pos += 2;
		}
	}
	return true;
}

bool DataWhole(const eImageReader& f)
{
	// The top bit is not part of the bit count. For 9 bits and two pulses in each sequence, 8 + 2
	// * (2 + 2) + 2 = 18 bytes are needed; a larger block passes too.
	const std::uint64_t bits = f.Get(0, 4) & 0x7FFFFFFF;
	const std::uint64_t need = 8 + 2 * (std::uint64_t(f.Get(6, 1)) + f.Get(7, 1)) + (bits + 7) / 8;
	return need <= f.Size();
}

bool Check(const eTag& t, const eImageReader& f)
{
	// Must come first: DataWhole reads bytes 0 to 7 without asking whether they are there.
	if(f.Size() < t.min_size)
		return false;
	if(t.kind == eKind::PZX_PULSES)
		return PulsesWhole(f);
	if(t.kind == eKind::PZX_DATA)
		return DataWhole(f);
	return true;
}

// The records: every browse point; every pulse block that starts a new part of the tape
// (the first one, the first after a stop, and each PULS unless the record before it has
// made no pulses yet, as a browse point just before it).
struct eRecords
{
	bool need = true;
	bool record_has_pulses = false;

	void Block(eTapeImage& tape, eKind kind)
	{
		if(kind == eKind::BROWSE)
		{
			tape.AddRecord();
			// The pulses that follow belong to this record: BRWS, PULS, DATA, PULS gives two
			// records, at the BRWS and at the second PULS.
			need = record_has_pulses = false;
		}
		else if(kind == eKind::PZX_STOP)
			need = true;
		else if(kind == eKind::PZX_PULSES || kind == eKind::PZX_DATA || kind == eKind::PZX_PAUSE)
		{
			if(need || (kind == eKind::PZX_PULSES && record_has_pulses))
				tape.AddRecord();
			need = false;
			record_has_pulses = true;
			tape.SetHasPulses();
		}
	}
};
} // namespace

bool ParsePzx(eTapeImage& tape, const void* data, size_t size, eLoadError* why)
{
	const eImageReader image(data, size);
	if(!image.Has(0, BLOCK_HEADER + 2) || std::memcmp(image.At(0), "PZXT", 4))
		return Fail(why, "no PZXT block at the start: not a PZX file");
	if(image.Get(BLOCK_HEADER, 1) != 1)
		return Fail(why, "PZX version %u.%u is not supported (only 1.x)", image.Get(BLOCK_HEADER, 1), image.Get(BLOCK_HEADER + 1, 1));
	if(!tape.Keep(data, size))
		return Fail(why, "a tape of %zu bytes is too large", size);
	eRecords records;
	int skipped = 0;
	for(size_t pos = 0; pos < size;)
	{
		// The size is compared with the bytes left, not added to pos, so a huge one cannot wrap
		// round.
		if(!image.Has(pos, BLOCK_HEADER) || image.Get(pos + 4, 4) > image.Left(pos + BLOCK_HEADER))
			return Fail(why, "block at offset %zu runs past the end of the file", pos);
		const size_t length = image.Get(pos + 4, 4);
		const eImageReader fields(image.At(pos + BLOCK_HEADER), length);
		const eTag* t = FindTag(image.At(pos));
		if(t && !Check(*t, fields))
			return Fail(why, "%s block at offset %zu: its fields do not fit its %zu bytes", t->tag, pos, length);
		if(!t)
			++skipped;
		if(!tape.Add({dword(pos + BLOCK_HEADER), dword(length), t ? t->kind : eKind::INFO, 0, false}))
			return Fail(why, "more than %zu blocks", eTapeImage::MAX_BLOCKS);
		records.Block(tape, t ? t->kind : eKind::INFO);
		pos += BLOCK_HEADER + length;
	}
	if(skipped)
	{
		char text[80];
		std::snprintf(text, sizeof(text), "stepped over %d block%s of unknown tags", skipped, skipped > 1 ? "s" : "");
		tape.skipped = text;
	}
	return true;
}
} // namespace xTape
