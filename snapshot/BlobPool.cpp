/*
 * Each unit sits on one chain linked through `next`, a blob's or the free list's. Filling moves
 * units from the free list to a blob and the last release moves them back, while the blob's number
 * waits in a list of its own for Make.
 */
#include "snapshot/BlobPool.h"

#include <cstring>

namespace xSnapshot
{
int eBlobPool::Make()
{
	int b;
	if(free_blobs.empty())
	{
		b = int(blobs.size());
		blobs.emplace_back();
	}
	else
	{
		b = free_blobs.back();
		free_blobs.pop_back();
	}
	blobs[size_t(b)] = eBlob();
	blobs[size_t(b)].refs = 1;
	return b;
}

void eBlobPool::Release(int blob)
{
	eBlob& b = blobs[size_t(blob)];
	if(--b.refs > 0)
		return;
	FreeUnits(b);
	free_blobs.push_back(blob);
}

void eBlobPool::FreeUnits(eBlob& blob)
{
	size_t units = (blob.size + UNIT - 1) / UNIT;
	while(units--)
	{
		const int u = blob.first;
		blob.first = next[size_t(u)];
		next[size_t(u)] = free_units;
		free_units = u;
		++free_count;
	}
	blob.first = -1;
	blob.size = 0;
}

int eBlobPool::TakeUnits(size_t n)
{
	while(free_count < n)
	{
		const int base = int(pages.size()) * PAGE_UNITS;
		pages.push_back(std::make_unique<byte[]>(UNIT * PAGE_UNITS));
		next.resize(next.size() + PAGE_UNITS);
		for(int u = base + PAGE_UNITS - 1; u >= base; --u)
		{
			next[size_t(u)] = free_units;
			free_units = u;
		}
		free_count += PAGE_UNITS;
	}
	// The first `n` free units are already linked, so only the head of the list moves on. The last
	// one's link still leads into the free list: a chain ends by the blob's size, not by a link.
	const int first = n ? free_units : -1;
	for(size_t i = 0; i < n; ++i)
		free_units = next[size_t(free_units)];
	free_count -= n;
	return first;
}

void eBlobPool::Fill(int blob, const byte* data, size_t size)
{
	eBlob& b = blobs[size_t(blob)];
	// The old units go back first, so the new content can reuse them.
	FreeUnits(b);
	b.first = TakeUnits((size + UNIT - 1) / UNIT);
	b.size = size;
	for(int u = b.first; size; u = next[size_t(u)])
	{
		const size_t n = size < UNIT ? size : UNIT;
		std::memcpy(Unit(u), data, n);
		data += n;
		size -= n;
	}
}

size_t eBlobPool::MemoryBytes() const
{
	return pages.size() * (UNIT * PAGE_UNITS + sizeof(pages[0])) + next.capacity() * sizeof(int) +
		blobs.capacity() * sizeof(eBlob) + free_blobs.capacity() * sizeof(int);
}
} // namespace xSnapshot
