#include "platform/SoundMixer.h"

#include <algorithm>
#include <cstdint>

namespace xPlatform
{
namespace
{
// One stereo word of the sum of the sources, each channel saturated at the 16-bit limits.
template<bool CHECK_ENDS> dword MixedSample(const dword* const* sources, const dword* lengths, int n, dword i)
{
	int left = 0, right = 0;
	for(int s = 0; s < n; ++s)
	{
		if(CHECK_ENDS && i >= lengths[s])
			continue;
		left += std::int16_t(sources[s][i] & 0xFFFF);
		right += std::int16_t(sources[s][i] >> 16);
	}
	left = std::clamp(left, -32768, 32767);
	right = std::clamp(right, -32768, 32767);
	return dword(word(left)) | dword(word(right)) << 16;
}

// The first `count` words of the sum of N sources that all reach that far: with N fixed
// the compiler unrolls the sources and vectorises the samples.
template<int N> void MixCommon(const dword* const* sources, dword* out, dword count)
{
	const dword* s[N];
	std::copy_n(sources, N, s);
	for(dword i = 0; i < count; ++i)
	{
		int left = 0, right = 0;
		for(int k = 0; k < N; ++k)
		{
			left += std::int16_t(s[k][i] & 0xFFFF);
			right += std::int16_t(s[k][i] >> 16);
		}
		out[i] = dword(word(std::clamp(left, -32768, 32767))) | dword(word(std::clamp(right, -32768, 32767))) << 16;
	}
}

// Whether `n` sample words are all silence. Looked at in whole blocks, which the compiler
// vectorises, so that a source that sounds is found so after a block or two.
bool Silent(const dword* samples, dword n)
{
	constexpr int BLOCK = 64;
	const dword* p = samples;
	const dword* const end = samples + n;
	for(; end - p >= BLOCK; p += BLOCK)
	{
		dword any = 0;
		for(int i = 0; i < BLOCK; ++i)
			any |= p[i];
		if(any)
			return false;
	}
	dword any = 0;
	for(; p < end; ++p)
		any |= *p;
	return !any;
}
} // namespace

void MixSamples(const dword* const* sources, const dword* lengths, int n, dword* out, dword count)
{
	// Up to the end of the shortest source every source adds to every sample.
	dword common = count;
	for(int s = 0; s < n; ++s)
		common = std::min(common, lengths[s]);
	switch(n)
	{
	case 2: MixCommon<2>(sources, out, common); break;
	case 3: MixCommon<3>(sources, out, common); break;
	default:
		for(dword i = 0; i < common; ++i)
			out[i] = MixedSample<false>(sources, lengths, n, i);
	}
	for(dword i = common; i < count; ++i)
		out[i] = MixedSample<true>(sources, lengths, n, i);
}

// Most frames have one source sounding or none (a game's beeper, the AY's music, a tape
// loading): silent sources add nothing, and a lone source's samples are their own sum.
dword eSoundMixer::Mix(const dword* const* sources, const dword* lengths, int n)
{
	const dword* sounding[MAX_SOURCES];
	dword sounding_lengths[MAX_SOURCES];
	int sounding_count = 0;
	dword count = 0;
	for(int i = 0; i < n && i < MAX_SOURCES; ++i)
	{
		const dword length = sources[i] ? lengths[i] : 0;
		count = std::max(count, length);
		if(length && !Silent(sources[i], length))
		{
			sounding[sounding_count] = sources[i];
			sounding_lengths[sounding_count++] = length;
		}
	}
	if(mix.size() < count)
		mix.resize(count); // grows to a frame's worth once, then stays
	dword* out = mix.data();
	if(sounding_count == 1)
	{
		std::copy_n(sounding[0], sounding_lengths[0], out);
		std::fill(out + sounding_lengths[0], out + count, 0);
		zeros = 0;
	}
	else if(sounding_count == 0)
	{
		// Silence after silence (a still game, a menu) is already there.
		if(count > zeros)
			std::fill(out + zeros, out + count, 0);
		zeros = std::max(zeros, count);
	}
	else
	{
		MixSamples(sounding, sounding_lengths, sounding_count, out, count);
		zeros = 0;
	}
	return count * 4;
}
} // namespace xPlatform
