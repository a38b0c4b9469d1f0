#pragma once
// Volume curves and stereo placements of the AY/YM sound chip, as eAY::SetVolumes takes them.
//
// A volume table maps the chip's 5-bit volume index (0..31) to a level out of 65535. Fixed
// volume v uses index 2v + 1, the envelope uses its level 0..31 directly. The AY-3-8910 has
// 16 output steps, so its table holds each step twice; the YM2149F gives the envelope 32.
//
// A panning table gives, per channel side (A left, A right, B left, B right, C left, C right),
// the share of the channel in percent. Its name lists the channels from left to right: the
// left one plays 100 left and 10 right, the centre one 66 on both sides, the right one 10 and
// 100. Mono plays every channel at 100 on both sides.

#include "base/Types.h"

struct SNDCHIP_VOLTAB
{
	dword v[32];
};
struct SNDCHIP_PANTAB
{
	dword raw[6];
};

namespace xSound
{
constexpr SNDCHIP_VOLTAB EachLevelTwice(const dword (&levels)[16])
{
	SNDCHIP_VOLTAB t {};
	for(int i = 0; i < 32; ++i)
		t.v[i] = levels[i / 2];
	return t;
}

constexpr dword AY_LEVELS[16] = {
	0, 832, 1216, 1778, 2628, 3859, 5392, 8830, 10399, 16718, 23329, 29272, 36958, 46416, 55200, 65535};

// Channels named left to right, e.g. "bca": B left, C centre, A right.
constexpr SNDCHIP_PANTAB Placement(const char (&order)[4])
{
	constexpr dword LEFT[3] = {100, 66, 10};
	constexpr dword RIGHT[3] = {10, 66, 100};
	SNDCHIP_PANTAB t {};
	for(int position = 0; position < 3; ++position)
	{
		const int channel = order[position] - 'a';
		t.raw[2 * channel] = LEFT[position];
		t.raw[2 * channel + 1] = RIGHT[position];
	}
	return t;
}
} // namespace xSound

inline constexpr SNDCHIP_VOLTAB SNDR_VOL_AY = xSound::EachLevelTwice(xSound::AY_LEVELS);
inline constexpr SNDCHIP_VOLTAB SNDR_VOL_YM = {{0, 0, 239, 464, 656, 810, 1006, 1234, 1553, 1922, 2322, 2614, 3121,
	3766, 4400, 5024, 5969, 7157, 8418, 9620, 11425, 13695, 15941, 18270, 21762, 26144, 30512, 34884, 41426, 49410,
	57506, 65535}};

inline constexpr SNDCHIP_PANTAB SNDR_PAN_MONO = {{100, 100, 100, 100, 100, 100}};
inline constexpr SNDCHIP_PANTAB SNDR_PAN_ABC = xSound::Placement("abc");
inline constexpr SNDCHIP_PANTAB SNDR_PAN_ACB = xSound::Placement("acb");
inline constexpr SNDCHIP_PANTAB SNDR_PAN_BAC = xSound::Placement("bac");
inline constexpr SNDCHIP_PANTAB SNDR_PAN_BCA = xSound::Placement("bca");
inline constexpr SNDCHIP_PANTAB SNDR_PAN_CAB = xSound::Placement("cab");
inline constexpr SNDCHIP_PANTAB SNDR_PAN_CBA = xSound::Placement("cba");
