/*
 * Holds the page store and keeps the slot and fetch pointers into it in step. Every change runs in
 * the same order: read pointers first, then the fetch entries derived from them, and the mirror
 * last, so the copy never receives stale fetch entries.
 */
#include "board/Memory.h"

#include <cstring>

eMemory::eMemory() : store(new byte[PAGE_COUNT * PAGE_SIZE])
{
	// The machine makes no assumption about the power-on contents; zero keeps runs repeatable.
	std::memset(store, 0, PAGE_COUNT * PAGE_SIZE);
	for(int s = 0; s < SLOT_COUNT; ++s)
	{
		map.read[s] = map.write[s] = nullptr;
		MapFetches(s);
	}
}

eMemory::~eMemory()
{
	delete[] store;
}

void eMemory::SetPage(int slot, int page)
{
	map.read[slot] = PagePtr(page);
	map.write[slot] = slot == 0 ? nullptr : map.read[slot];
	MapFetches(slot);
	Mirror(slot);
}

void eMemory::MapFetches(int slot)
{
	constexpr int PER_SLOT = FETCH_PAGES / SLOT_COUNT;
	for(int i = 0; i < PER_SLOT; ++i)
	{
		// Each slot covers 64 fetch pages, so slot 1 with i = 2 is page 66, addresses 4200-42FF.
		const unsigned page = unsigned(slot * PER_SLOT + i);
		const bool watched = (page >= window_from && page < window_end) || page == watch_page;
		map.fetch[page] = map.read[slot] && !watched ? map.read[slot] + i * 256 : nullptr;
	}
}

void eMemory::FetchWindow(word from, unsigned span)
{
	window_from = from >> 8;
	// The end is exclusive and may be 256: from 4000 with span C000 gives pages 64 to 255.
	window_end = window_from + (span >> 8);
	for(int s = 0; s < SLOT_COUNT; ++s)
		MapFetches(s);
	MirrorAll();
}

void eMemory::FetchWatchPage(int page)
{
	// FETCH_PAGES is one past the last page number, so it matches no page.
	watch_page = page < 0 ? unsigned(FETCH_PAGES) : unsigned(page);
	for(int s = 0; s < SLOT_COUNT; ++s)
		MapFetches(s);
	MirrorAll();
}

void eMemory::MirrorTo(eMemoryMap* copy)
{
	mirror = copy;
	MirrorAll();
}

void eMemory::Mirror(int slot)
{
	if(!mirror)
		return;
	constexpr int PER_SLOT = FETCH_PAGES / SLOT_COUNT;
	mirror->read[slot] = map.read[slot];
	mirror->write[slot] = map.write[slot];
	std::memcpy(&mirror->fetch[slot * PER_SLOT], &map.fetch[slot * PER_SLOT], sizeof(map.fetch[0]) * PER_SLOT);
}

void eMemory::MirrorAll()
{
	if(mirror)
		*mirror = map;
}

int eMemory::Page(int slot) const
{
	if(!map.read[slot])
		return -1;
	const std::ptrdiff_t offset = map.read[slot] - store;
	// A pointer that is not at the start of a page in the store has no page number.
	if(offset < 0 || offset % PAGE_SIZE || offset / PAGE_SIZE >= PAGE_COUNT)
		return -1;
	return int(offset / PAGE_SIZE);
}

void eMemory::MapWritableForTest(int slot, int page)
{
	map.read[slot] = map.write[slot] = PagePtr(page);
	MapFetches(slot);
	Mirror(slot);
}
