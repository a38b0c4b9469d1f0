#pragma once
// eMemory: all ROM and RAM of the machine as twelve 16 KiB pages in one store, and the map
// of the processor's four 16 KiB slots onto them. The map is kept as resolved pointers, so
// an access is a shift, a mask and one pointer lookup. Slot 0 is never writable, whatever
// page it shows; slots 1 to 3 write where they read. SetPage changes only the map: which
// ROM the machine considers paged in is the ROM device's business (eRom).
//
// Opcode fetches have a map of their own (eMemoryMap::fetch), by 256-byte page of the address:
// the same memory as the read map, except in one window of pages that the processor wants
// to see before it fetches there (where the TR-DOS switch can act), which holds null. The
// processor's fetch then tests for the window in the same lookup that finds the byte.
//
// Both maps together are an eMemoryMap. The processor keeps a copy of it inside itself
// (MirrorTo), so that each access is one load from the processor object rather than two;
// every change of the map updates the copy at once (changes are rare: a page switch, a new
// fetch window), so the copy is always the map.

#include "base/Types.h"

enum ePage
{
	ROM_128 = 0,
	ROM_48 = 1,
	ROM_SERVICE = 2,
	ROM_TRDOS = 3,
	RAM_0 = 4, // RAM page n is page RAM_0 + n
	RAM_5 = RAM_0 + 5,
	RAM_7 = RAM_0 + 7,
	PAGE_COUNT = 12
};

// The map of the four slots for reads and writes (null: not writable), and the fetch map by
// 256-byte page (null: in the watched window).
struct eMemoryMap
{
	static constexpr int SLOT_COUNT = 4;
	static constexpr int FETCH_PAGES = 256;
	byte* read[SLOT_COUNT];
	byte* write[SLOT_COUNT];
	const byte* fetch[FETCH_PAGES];
};

class eMemory
{
public:
	static constexpr int PAGE_SIZE = 16384;
	static constexpr int SLOT_COUNT = eMemoryMap::SLOT_COUNT;

	eMemory();
	virtual ~eMemory();
	eMemory(const eMemory&) = delete;
	eMemory& operator=(const eMemory&) = delete;

	void SetPage(int slot, int page);
	// The page whose start the slot shows, or -1.
	int Page(int slot) const;

	byte ReadByte(word address) const { return map.read[address >> 14][address & 0x3FFF]; }
	void WriteByte(word address, byte value)
	{
		if(byte* w = map.write[address >> 14])
			w[address & 0x3FFF] = value;
	}
	byte* PagePtr(int page) { return store + page * PAGE_SIZE; }
	const byte* PagePtr(int page) const { return store + page * PAGE_SIZE; }

	// The resolved pointers (the processor reads its copy of them, MirrorTo).
	const eMemoryMap& Map() const { return map; }
	static constexpr int FETCH_PAGES = eMemoryMap::FETCH_PAGES;
	// Keeps `*copy` equal to the map from now on (it is filled at once); null stops that. One
	// copy at a time; its owner stops it before the copy goes away.
	void MirrorTo(eMemoryMap* copy);
	// Pages [from, from + span) of 256 bytes are left out of the fetch map (both multiples
	// of 256 bytes; a span of 0 leaves none out).
	void FetchWindow(word from, unsigned span);
	// One more page of 256 bytes left out of the fetch map (the page's number, 0 to 255), or
	// -1 for none; kept whatever FetchWindow does.
	void FetchWatchPage(int page);

	// Test rigs that need RAM under 0000-3FFF (CP/M programs) map a page there writable;
	// nothing in the emulated machine can do this.
	void MapWritableForTest(int slot, int page);

private:
	void MapFetches(int slot);
	// Brings the copy up to date after a change of one slot (its read, write and fetch
	// entries), or of everything.
	void Mirror(int slot);
	void MirrorAll();

	eMemoryMap map;
	eMemoryMap* mirror = nullptr;
	byte* store;
	unsigned window_from = 0, window_end = 0; // in fetch pages
	unsigned watch_page = FETCH_PAGES;	      // none
};
