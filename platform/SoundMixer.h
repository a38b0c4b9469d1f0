#pragma once
// eSoundMixer: the sum of the machine's sound sources (beeper, AY, tape), made when it is
// asked for from what each of them holds. Each channel of each stereo word is summed and
// saturated at the 16-bit limits; a source shorter than the longest adds silence after its
// end. The mix's buffer grows to a frame's worth once and is kept.
//
//   const dword* sources[] = {beeper, ay, tape};   const dword words[] = {...};
//   const dword bytes = mixer.Mix(sources, words, 3);   ... mixer.Data() ...

#include <vector>

#include "base/Types.h"

namespace xPlatform
{
// Sums `count` stereo sample words of each of `n` sources into `out`, channel by channel,
// saturating at the 16-bit limits; a source shorter than `count` adds silence after its end.
void MixSamples(const dword* const* sources, const dword* lengths, int n, dword* out, dword count);

class eSoundMixer
{
public:
	static constexpr int MAX_SOURCES = 8;
	// Mixes the first `n` sources (null or of length 0 when they hold nothing), `lengths`
	// counted in stereo words; the mix's size in bytes, its words in Data().
	dword Mix(const dword* const* sources, const dword* lengths, int n);
	const dword* Data() const { return mix.data(); }

private:
	std::vector<dword> mix;
	dword zeros = 0; // the first words of `mix` known to be silence
};
} // namespace xPlatform
