/*
 * Keeps all pages in one block and maps them into slots through read, write and fetch pointers.
 * The fetch table has one entry per 256 bytes and follows `read`, so MapFetches must run after
 * each change of a slot or of the watched window.
 */
#include "machine/Memory.h"

#include <cstring>

eMemory::eMemory() : store(new byte[PAGE_COUNT * PAGE_SIZE])
{
	// The machine makes no assumption about the power-on contents; zero keeps runs repeatable.
	std::memset(store, 0, PAGE_COUNT * PAGE_SIZE);
	for(int s = 0; s < SLOT_COUNT; ++s)
	{
		read[s] = write[s] = nullptr;
		MapFetches(s);
	}
}

eMemory::~eMemory()
{
	delete[] store;
}

void eMemory::SetPage(int slot, int page)
{
	read[slot] = PagePtr(page);
	// Slot 0 gets no write pointer, so the page in it cannot be written through the table.
	write[slot] = slot == 0 ? nullptr : read[slot];
	MapFetches(slot);
}

void eMemory::MapFetches(int slot)
{
	constexpr int PER_SLOT = FETCH_PAGES / SLOT_COUNT;
	for(int i = 0; i < PER_SLOT; ++i)
	{
		const unsigned page = unsigned(slot * PER_SLOT + i);
		const bool watched = page >= window_from && page < window_end;
		// Null marks 256 bytes that are watched or have no page behind them.
		fetch[page] = read[slot] && !watched ? read[slot] + i * 256 : nullptr;
	}
}

void eMemory::FetchWindow(word from, unsigned span)
{
	// Whole 256-byte pages are watched: 0x3D00 with a span of 0x100 gives page 0x3D alone, and a
	// span below 256 watches nothing.
	window_from = from >> 8;
	window_end = window_from + (span >> 8);
	for(int s = 0; s < SLOT_COUNT; ++s)
		MapFetches(s);
}

int eMemory::Page(int slot) const
{
	if(!read[slot])
		return -1;
	const std::ptrdiff_t offset = read[slot] - store;
	if(offset < 0 || offset % PAGE_SIZE || offset / PAGE_SIZE >= PAGE_COUNT)
		return -1;
	return int(offset / PAGE_SIZE);
}

void eMemory::MapWritableForTest(int slot, int page)
{
	read[slot] = write[slot] = PagePtr(page);
	MapFetches(slot);
}
