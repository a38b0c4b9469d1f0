// The blob pool: contents of any length come back as filled, across unit and page edges;
// references free a blob only at the last release; freed units serve later blobs of any
// length, so a pool that makes and frees the same amount again does not grow.

#include <gtest/gtest.h>

#include <vector>

#include "snapshot/BlobPool.h"

using xSnapshot::eBlobPool;

namespace
{
std::vector<byte> Pattern(size_t n, unsigned seed)
{
	std::vector<byte> v(n);
	for(size_t i = 0; i < n; ++i)
		v[i] = byte((seed += 2654435761u) >> 24);
	return v;
}

std::vector<byte> Contents(const eBlobPool& pool, int blob)
{
	std::vector<byte> out;
	pool.Read(blob, [&](const byte* p, size_t n) {
		out.insert(out.end(), p, p + n);
		return true;
	});
	return out;
}
} // namespace

TEST(BlobPool, ContentsOfEveryLengthComeBack)
{
	const size_t unit = eBlobPool::UNIT, page = unit * eBlobPool::PAGE_UNITS;
	const size_t lengths[] = {0, 1, unit - 1, unit, unit + 1, 1000, page - 1, page, page + unit + 3, 3 * page};
	eBlobPool pool;
	std::vector<int> made;
	for(size_t i = 0; i < std::size(lengths); ++i)
	{
		made.push_back(pool.Make());
		pool.Fill(made.back(), Pattern(lengths[i], unsigned(i)).data(), lengths[i]);
	}
	for(size_t i = 0; i < std::size(lengths); ++i)
	{
		EXPECT_EQ(pool.Size(made[i]), lengths[i]);
		EXPECT_EQ(Contents(pool, made[i]), Pattern(lengths[i], unsigned(i))) << "length " << lengths[i];
	}
	// Filled again, shorter and longer, among the others.
	pool.Fill(made[5], Pattern(10, 99).data(), 10);
	pool.Fill(made[1], Pattern(2 * page, 98).data(), 2 * page);
	EXPECT_EQ(Contents(pool, made[5]), Pattern(10, 99));
	EXPECT_EQ(Contents(pool, made[1]), Pattern(2 * page, 98));
	EXPECT_EQ(Contents(pool, made[9]), Pattern(3 * page, 9)) << "the others untouched";
}

TEST(BlobPool, ReadStopsWhenTold)
{
	eBlobPool pool;
	const int b = pool.Make();
	pool.Fill(b, Pattern(500, 1).data(), 500);
	int calls = 0;
	EXPECT_FALSE(pool.Read(b, [&](const byte*, size_t) { return ++calls < 2; }));
	EXPECT_EQ(calls, 2);
}

TEST(BlobPool, TheLastReleaseFreesAndFreedUnitsServeAnyLength)
{
	eBlobPool pool;
	const int a = pool.Make();
	pool.Fill(a, Pattern(5000, 1).data(), 5000);
	pool.Hold(a);
	pool.Release(a);
	EXPECT_EQ(pool.Live(), 1) << "one reference left";
	EXPECT_EQ(Contents(pool, a), Pattern(5000, 1));
	pool.Release(a);
	EXPECT_EQ(pool.Live(), 0);

	// Many small blobs, then fewer large ones, then mixed, over and over: the same bytes held
	// at once each round, in units the earlier rounds freed.
	const size_t rounds[][3] = {{64, 40, 30}, {2560, 1, 1}, {100, 20, 80}, {37, 64, 44}};
	std::vector<int> held;
	size_t after_first = 0;
	for(int pass = 0; pass < 5; ++pass)
	{
		for(const auto& r : rounds)
		{
			for(size_t i = 0; i < r[0]; ++i)
			{
				held.push_back(pool.Make());
				const size_t n = i % 2 ? r[1] : r[2];
				pool.Fill(held.back(), Pattern(n, unsigned(i)).data(), n);
			}
			for(int b : held)
				pool.Release(b);
			held.clear();
		}
		if(pass == 0)
			after_first = pool.MemoryBytes();
	}
	EXPECT_EQ(pool.MemoryBytes(), after_first) << "no growth once the most held at once has been held";
}
