#pragma once
// eBlobPool: byte strings of any length with counted references, kept in units of 64 bytes
// drawn from pages of a shared store. A blob is a chain of units; a freed blob's units go
// back to one free list that any later blob can use whatever its length, so the store
// grows to the most that was ever held at once and no further, and after that making and
// filling blobs allocates nothing. A blob wastes less than a unit; the store never moves
// (pages are added, never reallocated).
//
//   int b = pool.Make();                 // empty, one reference
//   pool.Fill(b, bytes, n);              // its content, replacing what it had
//   pool.Read(b, [](const byte* p, size_t n) { ...; return true; });  // piece by piece
//   pool.Hold(b); pool.Release(b);       // references: the last release frees it

#include <cstddef>
#include <memory>
#include <vector>

#include "base/Types.h"

namespace xSnapshot
{
class eBlobPool
{
public:
	static constexpr size_t UNIT = 64;
	static constexpr int PAGE_UNITS = 256; // 16 KiB a page

	int Make();
	void Hold(int blob) { ++blobs[size_t(blob)].refs; }
	void Release(int blob);
	void Fill(int blob, const byte* data, size_t size);
	size_t Size(int blob) const { return blobs[size_t(blob)].size; }
	// Calls take(piece, length) for the blob's bytes in order while it returns true;
	// whether every call did.
	template<class Take> bool Read(int blob, Take take) const
	{
		size_t left = blobs[size_t(blob)].size;
		for(int u = blobs[size_t(blob)].first; left; u = next[size_t(u)])
		{
			const size_t n = left < UNIT ? left : UNIT;
			if(!take(Unit(u), n))
				return false;
			left -= n;
		}
		return true;
	}
	// The blobs that have a reference.
	int Live() const { return int(blobs.size() - free_blobs.size()); }
	// The bytes the pool takes: pages, links and the blob table.
	size_t MemoryBytes() const;

private:
	struct eBlob
	{
		int first = -1; // the first unit, -1 for none
		size_t size = 0;
		int refs = 0;
	};

	byte* Unit(int u) const { return pages[size_t(u / PAGE_UNITS)].get() + size_t(u % PAGE_UNITS) * UNIT; }
	void FreeUnits(eBlob& blob);
	// Takes `n` units from the free list, adding pages when it runs short; the first.
	int TakeUnits(size_t n);

	std::vector<std::unique_ptr<byte[]>> pages;
	std::vector<int> next; // per unit: the next of its chain or of the free list
	int free_units = -1;
	size_t free_count = 0;
	std::vector<eBlob> blobs;
	std::vector<int> free_blobs;
};
} // namespace xSnapshot
