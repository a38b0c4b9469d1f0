#pragma once
// eUdi: one floppy disk held as raw MFM tracks. Each track is the sequence of bytes that
// passes under the head in one revolution (gaps, sync bytes, address marks, IDs, data, CRCs)
// plus a bitmap with one bit per byte that tells which bytes were recorded as sync marks
// with a missing clock (0xA1 before address marks, 0xC2 before the index mark). The
// controller reads and writes these bytes at disk speed and finds sectors by their headers,
// so odd layouts and bad CRCs behave as on a real disk.
//
// The table has room for 86 cylinders and 2 sides; the tracks of cylinders × sides get 6250
// zero bytes each in one storage block, all other tracks stay empty (length 0, no data).
// Each track keeps an index of up to 32 headers in track order: the position of the ID
// field's cylinder byte and of the first data byte (or -1 when the ID has no data field).
// Write changes bytes only; Update rebuilds the index from the bytes and marks.

#include <cstdint>

#include "base/Types.h"

class eUdi
{
public:
	static constexpr int MAX_CYLINDERS = 86;
	static constexpr int MAX_SIDES = 2;
	static constexpr int TRACK_LENGTH = 6250;
	static constexpr int MARKS_LENGTH = (TRACK_LENGTH + 7) / 8;
	static constexpr int TRACK_STORAGE = TRACK_LENGTH + MARKS_LENGTH;

	class eTrack
	{
	public:
		static constexpr int MAX_HEADERS = 32;
		// The data field of an ID is looked for this many bytes behind the ID's CRC.
		static constexpr int DATA_WINDOW = 43;

		struct eHeader
		{
			int id;	  // position of the cylinder byte (just behind the 0xFE)
			int data; // position of the first data byte (behind 0xFB/0xF8), or -1
		};

		int Length() const { return length; }
		// The track's Length() bytes and its mark bits (MarksLength() bytes, one bit a byte);
		// null for a track the disk does not have.
		const byte* Bytes() const { return data; }
		const byte* Marks() const { return marks; }
		int MarksLength() const { return (length + 7) / 8; }
		bool HasData() const { return data != nullptr; }
		// How many times the bytes were changed (Write, Clear, CopyFrom): equal counts of one
		// disk mean equal bytes, so a copy of the track can be known to be current without
		// reading it.
		unsigned Writes() const { return writes; }
		// The byte at a position; 0 outside the track.
		byte Read(int pos) const { return InRange(pos) ? data[pos] : 0; }
		bool Marked(int pos) const { return InRange(pos) && (marks[pos >> 3] >> (pos & 7)) & 1; }
		// Stores a byte and its mark bit; nothing happens outside the track.
		void Write(int pos, byte value, bool marker);
		// Zero bytes, no marks, no headers.
		void Clear();
		// The bytes, marks and index of a track of the same length (false otherwise).
		bool CopyFrom(const eTrack& other);
		// Rebuilds the header index from the bytes and marks.
		void Update();
		// Appends an index entry directly (the loaders know where they put their headers);
		// false when the index is full.
		bool AddHeader(int id, int data_pos);

		int HeaderCount() const { return header_count; }
		const eHeader& Header(int i) const { return headers[i]; }
		// The size byte N of a header's ID and the sector size it codes.
		int SectorSize(const eHeader& h) const { return 128 << (Read(h.id + 3) & 3); }

	private:
		friend class eUdi;
		bool InRange(int pos) const { return data && pos >= 0 && pos < length; }
		// Position of the last of three marked 0xA1 bytes at or after p whose next byte is
		// unmarked, before `end`; -1 when none.
		int FindDataSync(int p, int end) const;

		int length = 0;
		byte* data = nullptr;
		byte* marks = nullptr;
		eHeader headers[MAX_HEADERS] = {};
		int header_count = 0;
		unsigned writes = 0;
	};

	eUdi(int cylinders, int sides);
	~eUdi();
	eUdi(const eUdi&) = delete;
	eUdi& operator=(const eUdi&) = delete;

	// A number no other disk made in this run has: with the tracks' Writes() it tells a
	// disk that is still the one seen before from another made at the same address.
	std::uint64_t Serial() const { return serial; }
	int Cylinders() const { return cylinders; }
	int Sides() const { return sides; }
	// A track of the table, or null outside 86 × 2.
	eTrack* Track(int cylinder, int side)
	{
		return cylinder >= 0 && cylinder < MAX_CYLINDERS && side >= 0 && side < MAX_SIDES ? &tracks[cylinder][side] : nullptr;
	}
	const eTrack* Track(int cylinder, int side) const { return const_cast<eUdi*>(this)->Track(cylinder, side); }
	// Set by a loader that had to leave part of its image out (more cylinders, heads or
	// sectors than the model holds): such a disk is not the whole file and is never
	// written back over it.
	bool Incomplete() const { return incomplete; }
	void Incomplete(bool on) { incomplete = on; }

private:
	std::uint64_t serial;
	int cylinders;
	int sides;
	bool incomplete = false;
	eTrack tracks[MAX_CYLINDERS][MAX_SIDES];
	byte* storage;
};
