#pragma once
// eAY: the Spectrum 128's three-channel sound chip, an AY-3-8910 or a YM2149F.
//
// The processor selects a register through port FFFD, writes it through BFFD and reads the
// selected register back through FFFD (both with their mirrors: see IsSelectPort and
// IsDataPort). The chip runs at one eighth of its 1.7744 MHz clock, 221800 ticks per second.
// On every tick the three tone counters, the noise shift register and the envelope advance,
// and the channels are mixed into a stereo level through `vols`, which folds volume curve,
// panning and master volume into one lookup per channel side. Mixed level changes go to the
// sound base, whose tacts are chip ticks of the current frame.
//
// The mix can only change on the tick after a register write or new volumes, or on a tick
// where a generator that is heard fires (a channel is heard when its volume can select a
// level other than that of volume index 0), so the chip follows only the heard generators,
// each from its firing to its next one (a tick it computes from the count and the period),
// and mixes on those ticks alone. The unheard generators are brought up to date when the run
// ends, counters, noise register and envelope moved arithmetically over the ticks they
// missed. The result is the same tick for tick, levels, samples and generator state alike;
// TickByTick(true) runs every tick instead, as the reference the events are measured against.
//
// The chip runs lazily: a register write first brings it up to the write's moment (converted
// with the rounded slope `tick_mult`), and the frame end runs it to the exact tick that the
// 64-bit totals of T-states and ticks give, so no rounding accumulates over frames:
//
//   ay.FrameStart();
//   ay.PortWrite(0xFFFD, reg, tact); ay.PortWrite(0xBFFD, value, tact);   // any number
//   ay.FrameEnd(frame_tacts);                                             // T-states
//
// The two chip types differ here in their volume curve (chosen through SetVolumes) and in
// register selection: the AY keeps four select bits, the YM all eight, and a YM register
// number above 15 selects nothing.

#include <cstdint>

#include "sound/AyTables.h"
#include "sound/DeviceSound.h"

class eAY final : public eDeviceSound
{
public:
	enum eChipType
	{
		CHIP_AY = 0,
		CHIP_YM = 1,
		CHIP_COUNT
	};
	static constexpr dword CHIP_TICK_RATE = 221800; // 1.7744 MHz / 8
	static constexpr dword SYSTEM_CLOCK = 3500000;	// processor T-states per second
	static constexpr unsigned MASTER_VOLUME = 0x7FFF;

	eAY();

	void Reset() override;
	void FrameEnd(dword tacts) override;
	bool DecodeRead(word port) const override { return IsSelectPort(port); }
	bool DecodeWrite(word port) const override { return !(port & 2) && (IsSelectPort(port) || IsDataPort(port)); }
	void PortRead(word port, byte* value, int tact) override;
	void PortWrite(word port, byte value, int tact) override;
	dword PortAccess() const override { return PORT_READ | PORT_WRITE; }

	// Folds volume curve, panning and master volume into the per-index levels; effective from
	// the next tick on.
	void SetVolumes(unsigned amplitude, const SNDCHIP_VOLTAB* volumes, const SNDCHIP_PANTAB* panning);
	void ChipType(eChipType type) { chip_type = type; }
	eChipType ChipType() const { return eChipType(chip_type); }
	static const char* ChipName(eChipType type) { return type == CHIP_YM ? "YM2149F" : "AY-3-8910"; }

	// The register file and the selected register, as a snapshot keeps them.
	byte Register(int r) const { return regs[r & (REGS - 1)]; }
	byte Selected() const { return active_reg; }

	// Ticks run since construction.
	std::uint64_t ChipTicks() const { return chip_ticks_base + tick; }
	// Envelope level 0..31.
	int Envelope() const { return env; }
	// Level of a volume index on a channel side (0 A left, 1 A right, ... 5 C right).
	int Volume(int side, int index) const { return vols[side][index]; }

	// Runs every tick one by one instead of leaping between the ticks that can be heard.
	void TickByTick(bool on) { tick_by_tick = on; }
	bool TickByTick() const { return tick_by_tick; }
	// Everything the generators hold; equal after the same ticks whichever way they ran.
	struct eGenerators
	{
		dword tone_count[3];
		dword tone_out[3];
		dword noise_count;
		dword noise_shift;
		dword noise_out;
		dword env_count;
		int env;
		int env_step;
		bool operator==(const eGenerators&) const = default;
	};
	eGenerators Generators() const
	{
		const dword shift = ShiftedNoise(noise_shift, noise_unheard_shifts);
		return {{tone_count[0], tone_count[1], tone_count[2]}, {tone_out[0], tone_out[1], tone_out[2]}, noise_count,
			shift, NoiseOut(shift), env_count, env, env_step};
	}

	static bool IsSelectPort(word port) { return (port & 0xC0FF) == 0xC0FD; }
	static bool IsDataPort(word port) { return (port & 0xC000) == 0x8000; }

private:
	enum
	{
		REGS = 16,
		SIDES = 6,
		LEVELS = 32
	};

	void ResetRegisters();
	void Select(byte value) { active_reg = chip_type == CHIP_YM ? value : byte(value & 0x0F); }
	void WriteRegister(byte value, dword tact);
	void ApplyRegister(int r);
	void RunTo(dword n);
	void RunTicks(dword n);
	void RunByEvents(dword n);
	void Leap(dword ticks);
	struct eCounter;
	dword NoiseWake(const eCounter& noise) const;
	void FindHeard();
	void FindEnvelopeSteps();
	void StepNoise();
	void ShiftNoise(dword shifts);
	void CatchUpNoise();
	static dword ShiftedNoise(dword shift, dword shifts);
	static dword NoiseOut(dword shift) { return shift & 0x10000 ? ~dword(0) : 0; }
	void StepEnvelope();
	void StepEnvelope(dword steps);
	void EndRamp();
	// The volume index each channel selects while its tone and noise let it through.
	void SelectVolumes();
	void Mix();
	int ChannelIndex(int k) const
	{
		return int((tone_out[k] | tone_off[k]) & (noise_out | noise_off[k]) & volume_index[k]);
	}

	dword tick = 0;
	dword tone_count[3] = {};
	dword noise_count = 0;
	dword env_count = 0;
	int env = 0;
	int env_step = 0;
	dword tone_out[3] = {};
	dword noise_out = 0;
	dword noise_shift = 0xFFFF;
	// Shifts that `noise_shift` still owes: while no channel hears the noise the register is
	// not shifted, only counted (see ShiftNoise).
	dword noise_unheard_shifts = 0;
	dword tone_off[3] = {};
	dword noise_off[3] = {};
	dword env_use[3] = {};
	dword fixed_vol[3] = {};
	dword volume_index[3] = {}; // (env & env_use) | fixed_vol, kept by SelectVolumes
	dword tone_period[3] = {};
	dword noise_period = 0;
	dword env_period = 0;
	dword tick_mult = dword(std::uint64_t(CHIP_TICK_RATE) * 16384 / SYSTEM_CLOCK);
	byte active_reg = 0;
	int vols[SIDES][LEVELS] = {};
	// Per channel and volume index both sides of `vols`, left in the low half, so that the
	// mix is three additions (the levels are far below 2^31).
	std::uint64_t channel_levels[3][LEVELS] = {};
	// Whether some volume index of the channel gives a level other than index 0's.
	bool sounds_above_0[3] = {};
	// Bit e: the step between envelope values e and e + 1 moves a channel that uses it.
	dword envelope_steps = 0;
	static std::uint64_t Packed(int left, int right) { return dword(left) | std::uint64_t(dword(right)) << 32; }
	dword chip_type = CHIP_AY;
	byte regs[REGS] = {};
	dword chip_tick_rate = CHIP_TICK_RATE;
	dword system_clock = SYSTEM_CLOCK;
	std::uint64_t chip_ticks_base = 0;
	std::uint64_t total_tacts = 0;
	bool remix = true; // a register or `vols` changed since the last mix
	bool tick_by_tick = false;
	// The generators that can move the mix, from the registers and `vols`.
	struct eHeard
	{
		bool tone[3];
		bool noise;
		bool envelope;
	} heard = {};
};
