// Teledisk images made here: plain and with advanced compression (literals and matches
// through the adaptive code), every sector encoding, a comment, odd sectors (deleted data,
// a CRC error, an ID without data); the disk's sectors must read back as the image holds
// them, and damaged images are refused with the reason.

#include <gtest/gtest.h>

#include "disk/Crc16.h"
#include "disk/DiskImage.h"
#include "disk/Fdd.h"
#include "disk/Td0Lzhuf.h"
#include "tests/disk/DiskFiles.h"

using namespace xTest;

namespace
{
// Bits packed most significant first, as the decoder reads them.
struct eBitWriter
{
	eBytes bytes;
	int used = 8;
	void Bit(int b)
	{
		if(used == 8)
			bytes.push_back(0), used = 0;
		if(b)
			bytes.back() |= byte(0x80 >> used);
		++used;
	}
	void Bits(int v, int n)
	{
		while(n--)
			Bit((v >> n) & 1);
	}
};

// Compresses by greedy matches in the ring as the decoder keeps it.
eBytes Pack(const eBytes& in)
{
	xDisk::eLzhufTree tree;
	eBitWriter out;
	constexpr int RING = xDisk::eLzhufTree::RING;
	std::vector<byte> ring(RING, ' ');
	int r = RING - xDisk::eLzhufTree::LOOK_AHEAD;
	auto symbol = [&](int s) {
		byte bits[xDisk::eLzhufTree::MAX_CODE];
		const int n = tree.Encode(s, bits);
		for(int i = 0; i < n; ++i)
			out.Bit(bits[i]);
	};
	for(size_t at = 0; at < in.size();)
	{
		// The longest earlier copy within the last 4000 bytes of the input itself.
		size_t best = 0, from = 0;
		for(size_t back = 1; back <= std::min<size_t>(at, 4000); ++back)
		{
			size_t n = 0;
			while(n < 60 && at + n < in.size() && in[at + n - back] == in[at + n])
				++n;
			if(n > best)
				best = n, from = back;
		}
		if(best >= 3)
		{
			symbol(xDisk::eLzhufTree::MATCH + int(best) - 3);
			const int position = int(from) - 1; // source = r - position - 1
			const int high = position >> 6;
			int first = 0;
			while(xDisk::eLzhufTree::PositionHigh(first) != high)
				++first;
			const int length = xDisk::eLzhufTree::PositionCodeLength(first);
			out.Bits(first >> (8 - length), length);
			out.Bits(position & 0x3F, 6);
		}
		else
		{
			symbol(in[at]);
			best = 1;
		}
		for(size_t i = 0; i < best; ++i)
			ring[size_t(r)] = in[at + i], r = (r + 1) & (RING - 1);
		at += best;
	}
	return out.bytes;
}

struct eTd0Sector
{
	byte c, h, r, n, flags;
	int method; // 0 raw, 1 repeated pair, 2 runs; -1 no data block
	eBytes data;
};

void Crc8(eBytes& d, size_t from)
{
	d.push_back(byte(xDisk::Td0Crc(0, d.data() + from, 3)));
}

// The encoded data block of a sector.
eBytes Block(const eTd0Sector& s)
{
	eBytes b = {byte(s.method)};
	if(s.method == 0)
		AppendBytes(b, s.data);
	else if(s.method == 1)
		AppendBytes(b, eBytes{byte(s.data.size() / 2), byte(s.data.size() / 512), s.data[0], s.data[1]});
	else
	{
		// Runs of the pair where the data repeats it, literals elsewhere, in fragments of 16.
		for(size_t at = 0; at < s.data.size(); at += 16)
		{
			bool pair = true;
			for(size_t i = 2; i < 16; ++i)
				pair = pair && s.data[at + i] == s.data[at + (i & 1)];
			if(pair)
				AppendBytes(b, eBytes{1, 8, s.data[at], s.data[at + 1]});
			else
			{
				AppendBytes(b, eBytes{0, 16});
				b.insert(b.end(), s.data.begin() + at, s.data.begin() + at + 16);
			}
		}
	}
	eBytes out = {byte(b.size()), byte(b.size() >> 8)};
	AppendBytes(out, b);
	return out;
}

eBytes Td0(const std::vector<std::pair<int, std::vector<eTd0Sector>>>& tracks, bool packed, bool comment)
{
	eBytes h = {byte(packed ? 't' : 'T'), byte(packed ? 'd' : 'D'), 0, 0x2A, 0x21, 0x00, 0x03, byte(comment ? 0x80 : 0), 0, 2};
	const word crc = xDisk::Td0Crc(0, h.data(), 10);
	h.push_back(byte(crc)), h.push_back(byte(crc >> 8));
	eBytes body;
	if(comment)
	{
		const std::string text = "made in a test";
		eBytes c = {0, 0, byte(text.size() + 1), 0, 126, 0, 4, 20, 5, 0};
		c.insert(c.end(), text.begin(), text.end());
		c.push_back(0);
		const word cc = xDisk::Td0Crc(0, c.data() + 2, c.size() - 2);
		c[0] = byte(cc), c[1] = byte(cc >> 8);
		AppendBytes(body, c);
	}
	for(const auto& [where, sectors] : tracks)
	{
		const size_t at = body.size();
		AppendBytes(body, eBytes{byte(sectors.size()), byte(where >> 1), byte(where & 1)});
		Crc8(body, at);
		for(const eTd0Sector& s : sectors)
		{
			AppendBytes(body, eBytes{s.c, s.h, s.r, s.n, s.flags, 0});
			if(s.method >= 0)
				AppendBytes(body, Block(s));
		}
	}
	body.push_back(0xFF);
	if(packed)
		body = Pack(body);
	AppendBytes(h, body);
	return h;
}

eBytes Filled(size_t n, int seed)
{
	eBytes d(n);
	for(size_t i = 0; i < n; ++i)
		d[i] = byte(seed + i * 13 + (i >> 5));
	return d;
}
eBytes Pairs(size_t n, byte a, byte b)
{
	eBytes d(n);
	for(size_t i = 0; i < n; ++i)
		d[i] = i & 1 ? b : a;
	return d;
}
eBytes Mixed()
{
	eBytes d = Pairs(256, 0xE5, 0x5E);
	const eBytes f = Filled(64, 9);
	std::copy(f.begin(), f.end(), d.begin() + 96);
	return d;
}

// Two tracks (cylinder 0 side 0, cylinder 1 side 1) with every kind of sector.
std::vector<std::pair<int, std::vector<eTd0Sector>>> Tracks()
{
	return {
		{0, {{0, 0, 1, 1, 0, 0, Filled(256, 1)}, {0, 0, 2, 1, 0, 1, Pairs(256, 0xAA, 0x55)}, {0, 0, 3, 1, 0, 2, Mixed()},
				{0, 0, 4, 2, 0x04, 0, Filled(512, 4)}}},
		{3, {{1, 1, 9, 1, 0x02, 0, Filled(256, 7)}, {1, 1, 10, 1, 0x20, -1, {}}, {1, 1, 11, 0, 0x10, -1, {}},
				{7, 0, 200, 0, 0, 0, Filled(128, 3)}}},
	};
}

struct eTd0Case
{
	const char* name;
	bool packed, comment;
};

class Td0Load : public testing::TestWithParam<eTd0Case>
{
};

TEST_P(Td0Load, TheSectorsReadAsTheImageHoldsThem)
{
	const eBytes image = Td0(Tracks(), GetParam().packed, GetParam().comment);
	if(GetParam().packed)
	{
		EXPECT_LT(image.size(), Td0(Tracks(), false, GetParam().comment).size()) << "the packer packs";
	}
	eFdd drive;
	eLoadError why;
	ASSERT_TRUE(drive.Open("td0", image.data(), unsigned(image.size()), &why)) << why.text;
	EXPECT_EQ(drive.Disk()->Cylinders(), 2);
	EXPECT_EQ(drive.Disk()->Sides(), 2);
	for(const auto& [where, sectors] : Tracks())
	{
		const eUdi::eTrack* track = drive.Disk()->Track(where >> 1, where & 1);
		int headers = 0;
		for(const eTd0Sector& s : sectors)
		{
			if(s.flags & 0x10)
				continue; // skipped: not on the disk
			ASSERT_LT(headers, track->HeaderCount());
			const eUdi::eTrack::eHeader& h = track->Header(headers++);
			EXPECT_EQ(track->Read(h.id), s.c);
			EXPECT_EQ(track->Read(h.id + 2), s.r);
			if(s.method < 0)
			{
				EXPECT_EQ(h.data, -1) << "sector " << int(s.r);
				continue;
			}
			ASSERT_GE(h.data, 0) << "sector " << int(s.r);
			eBytes read(s.data.size());
			for(size_t i = 0; i < read.size(); ++i)
				read[i] = track->Read(h.data + int(i));
			EXPECT_EQ(read, s.data) << "sector " << int(s.r);
			EXPECT_EQ(track->Read(h.data - 1), s.flags & 0x04 ? 0xF8 : 0xFB);
			// The data field's CRC is right unless the image says it was not.
			word crc = xDisk::Crc16(xDisk::CRC_AFTER_SYNC, track->Read(h.data - 1));
			for(byte b : s.data)
				crc = xDisk::Crc16(crc, b);
			const int at = h.data + int(s.data.size());
			const word stored = word(track->Read(at) << 8 | track->Read(at + 1));
			EXPECT_EQ(stored == crc, !(s.flags & 0x02)) << "sector " << int(s.r);
		}
		EXPECT_EQ(headers, track->HeaderCount());
	}
}

INSTANTIATE_TEST_SUITE_P(Images, Td0Load,
	testing::Values(eTd0Case{"Plain", false, false}, eTd0Case{"PlainWithComment", false, true},
		eTd0Case{"Advanced", true, false}, eTd0Case{"AdvancedWithComment", true, true}),
	[](const testing::TestParamInfo<eTd0Case>& p) { return p.param.name; });

// A track given twice is the later one; a track of more sectors than it can hold keeps its
// first ones and marks the disk incomplete, so that it is never written over the image.
TEST(Td0, ARepeatedTrackIsTheLaterOneAndAnOverfullOneIsCut)
{
	std::vector<eTd0Sector> overfull;
	for(byte r = 1; r <= 13; ++r) // 13 x 512 bytes: more than a track's 6250
		overfull.push_back({1, 0, r, 2, 0, 1, Pairs(512, r, 0x55)});
	const std::vector<std::pair<int, std::vector<eTd0Sector>>> tracks = {
		{0, {{0, 0, 1, 1, 0, 0, Filled(256, 1)}}},
		{0, {{0, 0, 5, 1, 0, 0, Filled(256, 2)}}},
		{2, overfull},
	};
	const eBytes image = Td0(tracks, false, false);
	eFdd drive;
	eLoadError why;
	ASSERT_TRUE(drive.Open("td0", image.data(), unsigned(image.size()), &why)) << why.text;
	const eUdi::eTrack* first = drive.Disk()->Track(0, 0);
	ASSERT_EQ(first->HeaderCount(), 1);
	EXPECT_EQ(first->Read(first->Header(0).id + 2), 5) << "the later track 0";
	const eUdi::eTrack* cut = drive.Disk()->Track(1, 0);
	ASSERT_GT(cut->HeaderCount(), 0);
	EXPECT_LT(cut->HeaderCount(), 13);
	EXPECT_EQ(cut->Read(cut->Header(0).data), 1) << "the first sector's data";
	EXPECT_TRUE(drive.Disk()->Incomplete());
}

TEST(Td0, CrcCheckValue)
{
	const char check[] = "123456789";
	EXPECT_EQ(xDisk::Td0Crc(0, reinterpret_cast<const byte*>(check), 9), 0x0FB3);
}

TEST(Td0, DamagedImagesAreRefusedWithTheReason)
{
	const eBytes good = Td0(Tracks(), false, true);
	auto with = [&](size_t at, byte v) {
		eBytes d = good;
		d[at] = v;
		return d;
	};
	eBytes volume2 = with(2, 1);
	const word crc = xDisk::Td0Crc(0, volume2.data(), 10);
	volume2[10] = byte(crc), volume2[11] = byte(crc >> 8);
	eBytes old = Td0(Tracks(), true, false);
	old[4] = 0x15;
	const word old_crc = xDisk::Td0Crc(0, old.data(), 10);
	old[10] = byte(old_crc), old[11] = byte(old_crc >> 8);
	const struct
	{
		const char* name;
		eBytes file;
		const char* reason;
	} refusals[] = {
		{"signature", with(0, 'X'), "Teledisk"},
		{"header crc", with(9, 1), "header's CRC"},
		{"comment crc", with(20, 'X'), "comment's CRC"},
		{"track crc", with(12 + 10 + 15 + 3, 0x99), "track header"},
		{"second volume", volume2, "volume 2"},
		{"old compression", old, "old advanced compression"},
		{"no end", eBytes(good.begin(), good.end() - 1), "end mark"},
		{"cut sector", eBytes(good.begin(), good.begin() + 60), "ends inside"},
	};
	for(const auto& r : refusals)
	{
		eFdd drive;
		eLoadError why;
		EXPECT_FALSE(drive.Open("td0", r.file.data(), unsigned(r.file.size()), &why)) << r.name;
		EXPECT_NE(why.text.find(r.reason), std::string::npos) << r.name << ": " << why.text;
		EXPECT_EQ(drive.Disk(), nullptr) << r.name;
	}
}
} // namespace
