#pragma once
// eDeviceSound: the base of every device that makes sound (beeper, AY chip, tape recorder).
//
// A sound device samples nothing. Its owner tells it, through Update, the moment (a tact of
// the current frame, in units of `clock_rate` per second) at which its stereo output level
// changes, and the base turns that piecewise-constant signal into 44100 Hz stereo samples.
// Each edge is spread over two output samples by the 128-phase step table, so edges between
// samples land with sub-sample precision instead of aliasing.
//
// Time runs in sub-samples (64 per output sample) from the last SetTimings. A frame's tact 0
// is where the previous frame ended:
//
//   dev.FrameStart();                    // tact 0 of this frame = end of the previous one
//   dev.Update(tact, left, right);       // any number, at non-decreasing tacts
//   dev.FrameEnd(frame_tacts);           // renders up to the end of the frame
//   take AudioDataReady() bytes at AudioData(), then AudioDataUse()
//
// A sample is one 32-bit word, left in the low half and right in the high half, which is
// interleaved signed 16-bit little-endian stereo in memory. Levels are 0..32767, so every
// sample is a valid signed 16-bit value. The buffer holds 16384 samples; when nobody empties
// it, it starts again from its beginning. Integer arithmetic only; nothing allocates.

#include <cstdint>

#include "board/Device.h"
#include "sound/BandlimitedStep.h"

class eDeviceSound : public eDevice
{
public:
	static constexpr int BUFFER_SAMPLES = 16384;
	static constexpr dword DEFAULT_CLOCK_RATE = 3500000; // processor T-states per second
	static constexpr dword DEFAULT_SAMPLE_RATE = 44100;

	eDeviceSound();

	void FrameStart() override { frame_base = passed; }
	void FrameEnd(dword tacts) override { Render(Position(tacts)); }
	// The output level changes to (left, right) at `tact` of the current frame.
	virtual void Update(dword tact, int left, int right);

	// Restarts the time base with new rates and empties the buffer; levels are kept.
	void SetTimings(dword clock_rate, dword sample_rate);

	const void* AudioData() const { return buffer; }
	// Bytes of samples written since the buffer was last emptied (a multiple of 4).
	unsigned AudioDataReady() const { return unsigned(write_pos - buffer) * sizeof(dword); }
	// Empties the buffer; what the caller did not take is dropped.
	void AudioDataUse(unsigned /*bytes*/) { write_pos = buffer; }

	int MixLeft() const { return mix_l; }
	int MixRight() const { return mix_r; }

protected:
	// The levels differ from the current ones: render up to `tact`, then switch. A change in
	// the output sample that rendering stands in (the usual case for a chip that changes
	// level several times a sample) only adds the current level's share of it, here.
	// A change in the next output sample (a chip changing level about once a sample) closes
	// the current one and opens the next without the renderer's call either.
	void ChangeLevel(dword tact, int left, int right)
	{
		const dword end = Position(tact);
		const bool ahead = std::int32_t(end - passed) >= 0;
		if(ahead && SampleOf(end) == SampleOf(passed))
			AddWithinSample(end);
		else if(ahead && SampleOf(end) == SampleOf(passed) + xSound::SUBSAMPLES)
		{
			CloseSample();
			OpenSample(end);
		}
		else
			Render(end);
		mix_l = left;
		mix_r = right;
	}

private:
	// Sub-sample position of a tact of the current frame (wraps modulo 2^32).
	dword Position(dword tact) const
	{
		return frame_base + dword(std::uint64_t(tact) * sample_rate * 64 / clock_rate);
	}
	// Renders the current levels from `passed` up to `end`.
	void Render(dword end);
	static constexpr dword SampleOf(dword position) { return position & ~dword(xSound::SUBSAMPLES - 1); }
	static constexpr int Phase(dword position) { return int(position & (xSound::SUBSAMPLES - 1)); }
	// Weight x level, modulo 2^32 (the same bits a signed product gives when it does not
	// overflow).
	static constexpr dword Weighted(int weight, int level) { return dword(weight) * dword(level); }
	// The current levels from `passed` up to `end`, both in the same output sample: their
	// share of this sample and of the next.
	void AddWithinSample(dword end)
	{
		const auto& s = bandlimited_step;
		const int pe = Phase(end), pp = Phase(passed);
		cur_l += Weighted(s[64 + pe] - s[64 + pp], mix_l);
		cur_r += Weighted(s[64 + pe] - s[64 + pp], mix_r);
		next_l += Weighted(s[pe] - s[pp], mix_l);
		next_r += Weighted(s[pe] - s[pp], mix_r);
		passed = end;
	}
	// Emits the sample `passed` lies in with the current levels' share up to its end, and
	// makes the next one current with their share of it so far.
	void CloseSample()
	{
		const auto& s = bandlimited_step;
		const int pp = Phase(passed);
		const int c = xSound::STEP_FULL - s[64 + pp];
		Emit(Weighted(c, mix_l) + cur_l, Weighted(c, mix_r) + cur_r);
		const int w = xSound::STEP_HALF - s[pp];
		cur_l = Weighted(w, mix_l) + next_l;
		cur_r = Weighted(w, mix_r) + next_r;
	}
	// From the start of the sample `end` lies in up to `end`: the current levels' share of
	// it and of the next.
	void OpenSample(dword end)
	{
		const auto& s = bandlimited_step;
		const int pe = Phase(end);
		const int d = s[64 + pe] - xSound::STEP_HALF;
		cur_l += Weighted(d, mix_l);
		cur_r += Weighted(d, mix_r);
		next_l = Weighted(s[pe], mix_l);
		next_r = Weighted(s[pe], mix_r);
		passed = end;
	}
	// A sample is the upper 16 bits of each channel's weight x level sum.
	static dword Packed(dword left, dword right) { return (right & 0xFFFF0000u) | (left >> 16); }
	void Emit(dword left, dword right)
	{
		*write_pos = Packed(left, right);
		if(++write_pos == buffer + BUFFER_SAMPLES)
			write_pos = buffer;
	}
	// `count` samples of the same sums.
	void EmitSame(dword left, dword right, dword count);

	int mix_l = 0;
	int mix_r = 0;
	dword* write_pos;
	dword clock_rate = DEFAULT_CLOCK_RATE;
	dword sample_rate = DEFAULT_SAMPLE_RATE;
	dword buffer[BUFFER_SAMPLES];
	dword passed = 0;
	dword frame_base = 0;
	// Weight x level sums, in units of 1/65536 of a level. They are kept unsigned so that the
	// arithmetic is modular; with levels in 0..32767 no sum exceeds 65536 x 32767.
	dword next_l = 0;
	dword next_r = 0;
	dword cur_l = 0;
	dword cur_r = 0;
};
