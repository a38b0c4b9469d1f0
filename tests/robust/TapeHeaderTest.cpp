// Tape headers and recordings: the TZX signature and major version, the Z-RLE budget that
// all recordings of a tape share, and CSW version 2 (run-length and Z-RLE, its rate and
// polarity) playing the pulses of the TAP it was made from.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tape/CswImage.h"
#include "tape/TzxImage.h"
#include "tape/ZRle.h"
#include "tests/robust/Csw2Builder.h"
#include "tests/robust/RobustKit.h"
#include "tests/tape/StreamView.h"

using namespace xTest;

TEST(TzxHeader, OnlyAVersion1SignatureIsAccepted)
{
	const eBytes blocks = eTzx(false).Tone(2168, 10).bytes;
	const auto with_header = [&](eBytes header) {
		Append(header, blocks);
		return header;
	};
	const struct
	{
		const char* name;
		eBytes file;
		const char* why; // null: accepted
	} cases[] = {
		{"version 1.20", with_header({'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20}), nullptr},
		{"version 1.0", with_header({'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 0}), nullptr},
		{"no header", blocks, "signature"},
		{"a bad magic", with_header({'Z', 'X', 'T', 'a', 'p', 'E', '!', 0x1A, 1, 20}), "signature"},
		{"no 0x1A", with_header({'Z', 'X', 'T', 'a', 'p', 'e', '!', ' ', 1, 20}), "signature"},
		{"major version 2", with_header({'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 2, 0}), "version 2.0"},
		{"major version 0", with_header({'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 0, 9}), "version 0.9"},
		{"cut inside the header", {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1}, "signature"},
		{"empty", {}, "signature"},
	};
	for(const auto& c : cases)
	{
		xTape::eTapeImage tape;
		eLoadError why;
		const bool ok = xTape::ParseTzx(tape, c.file.data(), c.file.size(), &why);
		EXPECT_EQ(ok, c.why == nullptr) << c.name << ": " << why.text;
		if(c.why)
		{
			EXPECT_NE(why.text.find(c.why), std::string::npos) << c.name << ": " << why.text;
		}
	}
}

// A first recording that takes the whole budget leaves none for the next: before, the
// remaining budget wrapped around and the second block inflated without a bound.
TEST(TzxZRle, RecordingsOfOneTapeShareOneBound)
{
	const size_t head = 14;
	const eBytes runs(xTape::MAX_INFLATED - head - 1, 0x40);
	eBytes first;
	PutLE(first, 0, 2);
	PutLE(first, 44100, 3);
	first.push_back(2);
	PutLE(first, runs.size(), 4);
	Append(first, Deflate(runs));
	eBytes second = first;
	const eBytes tape_bytes = eTzx().Extension(0x18, first).Extension(0x18, second).bytes;
	ASSERT_LT(tape_bytes.size(), size_t(1) << 20) << "small on disk";
	xTape::eTapeImage tape;
	eLoadError why;
	EXPECT_FALSE(xTape::ParseTzx(tape, tape_bytes.data(), tape_bytes.size(), &why));
	EXPECT_NE(why.text.find("block 0x18"), std::string::npos) << why.text;
	EXPECT_LE(tape.InflatedSize(), xTape::MAX_INFLATED) << "never more than the bound together";

	// One of them alone fits.
	const eBytes one = eTzx().Extension(0x18, first).bytes;
	xTape::eTapeImage alone;
	EXPECT_TRUE(xTape::ParseTzx(alone, one.data(), one.size(), &why)) << why.text;
}

// CSW 2 files made from a TAP play its pulses: exactly at 3.5 MHz (a sample a T-state),
// every edge within one sample of the TAP's at 44.1 kHz; run-length and Z-RLE alike, with
// or without a header extension, starting high or low.
TEST(Csw2, TapesPlayThePulsesOfTheTapTheyCameFrom)
{
	const eBytes tap = GoodTap();
	const std::vector<dword> original = Expand(xTape::ParseTap, tap).pulses;
	for(dword rate : {dword(3500000), dword(44100), dword(96000)})
	{
		for(byte compression : {byte(1), byte(2)})
		{
			for(bool high : {true, false})
			{
				for(const eBytes& extension : {eBytes{}, eBytes(7, 0xEE)})
				{
					const std::string name = std::to_string(rate) + " Hz, compression " + std::to_string(compression) +
						(high ? ", high" : ", low") + (extension.empty() ? "" : ", extension");
					dword pulses = 0;
					const eBytes csw = Csw2(rate, high, RunsOf(tap, rate, &pulses), pulses, compression, extension);
					const eExpansion e = Expand(xTape::ParseCsw, csw);
					ASSERT_TRUE(e.ok) << name << ": " << e.why;
					// The TAP's first pulse is low; a recording that starts high shows an empty low
					// pulse first, and the same edges after it.
					const size_t skip = high ? 1 : 0;
					ASSERT_GE(e.pulses.size(), original.size() + skip) << name;
					EXPECT_TRUE(!high || e.pulses[0] == 0) << name;
					std::int64_t tap_time = 0, csw_time = 0, worst = 0;
					for(size_t i = 0; i + 1 < original.size(); ++i)
					{
						tap_time += original[i];
						csw_time += e.pulses[i + skip];
						worst = std::max(worst, std::abs(tap_time - csw_time));
					}
					EXPECT_LE(worst, std::int64_t(3500000 / rate)) << name;
					xTape::eTapeImage image;
					eLoadError why;
					ASSERT_TRUE(xTape::ParseCsw(image, csw.data(), csw.size(), &why));
					EXPECT_EQ(image.RecordCount(), 1) << name;
				}
			}
		}
	}
}

TEST(Csw2, DamagedHeadersAndDataAreRefusedWithTheirReason)
{
	dword pulses = 0;
	const eBytes runs = RunsOf(GoodTap(), 44100, &pulses);
	eBytes short_header = Csw2(44100, true, runs, pulses, 1);
	short_header.resize(0x30);
	eBytes bad_stream = Csw2(44100, true, runs, pulses, 2);
	bad_stream.resize(bad_stream.size() - 20);
	eBytes extension_past_end = Csw2(44100, true, {}, 0, 1);
	extension_past_end[0x23] = 200;
	const struct
	{
		const char* name;
		eBytes file;
		const char* why;
	} cases[] = {
		{"a header cut short", short_header, "header needs 52 bytes"},
		{"compression 3", Csw2(44100, true, runs, pulses, 3), "compression type 3"},
		{"rate 0", Csw2(0, true, runs, pulses, 1), "sample rate 0"},
		{"rate above the clock", Csw2(3500001, true, runs, pulses, 1), "sample rate 3500001"},
		{"a Z-RLE stream cut short", bad_stream, "Z-RLE"},
		{"more Z-RLE data than its pulses hold", Csw2(44100, true, runs, 10, 2), "Z-RLE"},
		{"an extension past the end", extension_past_end, "extension"},
	};
	for(const auto& c : cases)
	{
		xTape::eTapeImage image;
		eLoadError why;
		EXPECT_FALSE(xTape::ParseCsw(image, c.file.data(), c.file.size(), &why)) << c.name;
		EXPECT_NE(why.text.find(c.why), std::string::npos) << c.name << ": " << why.text;
	}
	// A pulse count of 0 is taken as unknown.
	const eBytes unknown = Csw2(44100, true, runs, 0, 2);
	EXPECT_TRUE(Expand(xTape::ParseCsw, unknown).ok);
}
