#pragma once
// eTapeImage: a tape as it is stored, the way the recorder keeps it while the tape is in:
// a copy of the image file and one small record per block of the file (where its fields
// lie and what kind of block it is). Nothing is expanded into pulses here; ePulseSource
// produces the pulses from these blocks as the tape plays.
//
// Besides the blocks the image has its block records ("records" below; they are what the
// user sees as the tape's blocks): the blocks where playing may start. Several file blocks
// can share one record (a group, or the tone and pulses in front of a turbo block), and
// blocks before the first record have none.
//
// The parsers (TapImage, TzxImage, CswImage, PzxImage) fill a new image and return false
// with a reason when the file is refused; the caller then drops the half-built image.

#include <cstddef>
#include <string>
#include <vector>

#include "base/Types.h"

namespace xTape
{
enum class eKind : byte
{
	TAP_DATA,	  // a TAP block: the ROM's timings, 1 s pause
	TZX_STANDARD, // 0x10
	TZX_TURBO,	  // 0x11
	TZX_TONE,	  // 0x12
	TZX_PULSES,	  // 0x13
	TZX_PURE,	  // 0x14
	TZX_DIRECT,	  // 0x15
	TZX_CSW,	  // 0x18
	TZX_GENERAL,  // 0x19
	TZX_PAUSE,	  // 0x20: a pause, or a stop when its length is 0
	TZX_JUMP,	  // 0x23
	TZX_LOOP,	  // 0x24
	TZX_LOOP_END, // 0x25
	TZX_CALL,	  // 0x26
	TZX_RETURN,	  // 0x27
	TZX_LEVEL,	  // 0x2B
	TZX_STOP_48K, // 0x2A: a stop on a 48K machine only
	CSW_FILE,	  // a whole CSW file: one recording
	PZX_PULSES,	  // PULS
	PZX_DATA,	  // DATA
	PZX_PAUSE,	  // PAUS
	PZX_STOP,	  // STOP
	BROWSE,		  // PZX BRWS: a text naming a point of the tape
	INFO,		  // no pulses, no effect on playing (texts, groups, hardware, ...)
};

struct eTapeBlock
{
	dword at;	// the block's fields in the image (behind its ID or tag and size)
	dword size; // their length in bytes
	eKind kind;
	byte id;	   // the TZX block ID (0 for the other formats)
	bool inflated; // the fields lie in the image's inflated data, not in the file
};

// How a tape ends: TZX and CSW tapes get a 100 ms closing pulse, TZX ones only when their
// last pulse is shorter than that.
enum class eClosing : byte
{
	NONE,
	ALWAYS,
	WHEN_SHORT,
};

// The machine a tape says it needs (the TZX hardware block).
enum class eMachineNeed : byte
{
	ANY,
	SPECTRUM_48K,
	SPECTRUM_128K,
};

class eTapeImage
{
public:
	// A tape holds at most this many blocks: far more than any real tape, few enough that
	// their records stay small beside the file however it is made.
	static constexpr size_t MAX_BLOCKS = size_t(1) << 20;

	// Copies the file; false when it is too large to be kept (over 4 GiB).
	bool Keep(const void* data, size_t size);
	const byte* Bytes(const eTapeBlock& b) const { return (b.inflated ? inflated.data() : file.data()) + b.at; }
	size_t FileSize() const { return file.size(); }
	const byte* File() const { return file.data(); }
	// Keeps inflated fields of a block (a compressed recording) and returns their offset.
	dword KeepInflated(const std::vector<byte>& data);
	size_t InflatedSize() const { return inflated.size(); }

	// False when the tape already holds MAX_BLOCKS blocks.
	bool Add(const eTapeBlock& b);
	size_t BlockCount() const { return blocks.size(); }
	const eTapeBlock& Block(size_t i) const { return blocks[i]; }

	// A record at the block added last.
	void AddRecord() { records.push_back(dword(blocks.size() - 1)); }
	int RecordCount() const { return int(records.size()); }
	// The block where record `r` starts.
	size_t RecordBlock(int r) const { return records[size_t(r)]; }
	// The record that block `b` belongs to: the last one at or before it (-1 when none is).
	int RecordOf(size_t b) const;
	// The user's name of a record: its text, group name, or a TAP header's file name and
	// type, else the kind of its first block with pulses.
	std::string RecordName(int r) const;

	// Whether any block makes pulses: a tape of texts alone is no tape.
	bool HasPulses() const { return has_pulses; }
	void SetHasPulses() { has_pulses = true; }
	eClosing closing = eClosing::NONE;
	eMachineNeed need = eMachineNeed::ANY;
	// What the parser stepped over (blocks of unknown kinds), for one line to the user;
	// empty when nothing was.
	std::string skipped;

private:
	std::vector<byte> file;
	std::vector<byte> inflated;
	std::vector<eTapeBlock> blocks;
	std::vector<dword> records;
	bool has_pulses = false;
};
} // namespace xTape
