#include "sound/DeviceSound.h"

#include <algorithm>


eDeviceSound::eDeviceSound() : write_pos(buffer)
{
}

void eDeviceSound::SetTimings(dword clock, dword rate)
{
	clock_rate = clock;
	sample_rate = rate;
	write_pos = buffer;
	passed = frame_base = 0;
}

void eDeviceSound::Update(dword tact, int left, int right)
{
	if(left == mix_l && right == mix_r)
		return;
	ChangeLevel(tact, left, right);
}

// The level signal between `passed` and `end` is constant (mix_l, mix_r). Its share of an
// output sample is the step table's rise across the part of the two-sample window it covers:
// the window of output sample n spans sub-samples 64(n-1) .. 64(n+1), so a stretch inside
// sample n feeds both sample n (through the upper half of the table) and sample n + 1 (through
// the lower half). cur_* collects sample n, next_* sample n + 1.
void eDeviceSound::Render(dword end)
{
	dword p = passed;
	// A position behind the one reached (a tact from before the last frame end, as a port write
	// between frames gives) renders nothing: the change takes effect where rendering stands.
	if(std::int32_t(end - p) < 0)
		end = p;
	if(SampleOf(end) == SampleOf(p))
	{
		AddWithinSample(end);
		return;
	}
	// Close the current sample with the rest of its upper half.
	CloseSample();
	p = SampleOf(p) + xSound::SUBSAMPLES;
	// Whole samples: half a window from the previous sample, half from their own. From the
	// second on both halves hold the level, so they are all the same word.
	const dword half_l = Weighted(xSound::STEP_HALF, mix_l), half_r = Weighted(xSound::STEP_HALF, mix_r);
	if(SampleOf(end) != p)
	{
		Emit(half_l + cur_l, half_r + cur_r);
		cur_l = half_l;
		cur_r = half_r;
		p += xSound::SUBSAMPLES;
		EmitSame(half_l + half_l, half_r + half_r, (SampleOf(end) - p) / xSound::SUBSAMPLES);
	}
	// Open the sample in which `end` lies: its share up to `end`, and the next sample's.
	OpenSample(end);
}

// Long runs (a level held for many samples) are filled in one go up to the buffer's end.
void eDeviceSound::EmitSame(dword left, dword right, dword count)
{
	const dword word = Packed(left, right);
	while(count)
	{
		const dword room = dword(buffer + BUFFER_SAMPLES - write_pos);
		const dword n = count < room ? count : room;
		if(n < 16)
		{
			for(dword i = 0; i < n; ++i)
				write_pos[i] = word;
		}
		else
			std::fill_n(write_pos, n, word);
		write_pos += n;
		if(write_pos == buffer + BUFFER_SAMPLES)
			write_pos = buffer;
		count -= n;
	}
}
