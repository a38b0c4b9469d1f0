#include "sound/Ay.h"

#include <algorithm>
#include <array>
#include <bit>

namespace
{
constexpr dword ALL = ~dword(0);

constexpr dword Mask(bool on)
{
	return on ? ALL : 0;
}

// Bits kept of a value written to each register.
constexpr byte VALUE_MASK[16] = {
	0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF, 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};

// What the envelope does when a step leaves 0..31, by shape (register 13).
enum eEnvelopeEnd : byte
{
	ENV_SILENT, // stay at 0
	ENV_REPEAT, // sawtooth: start the same ramp again
	ENV_TURN,	// triangle: ramp back, holding the end value one more step
	ENV_FULL	// stay at 31
};
// From the shape bits: without CONTINUE (bit 3) the envelope falls silent after one ramp;
// with HOLD (bit 0) it stays where the ramp ended, flipped by ALTERNATE (bit 1), so it ends at
// 31 when exactly one of ATTACK (bit 2) and ALTERNATE is set; otherwise ALTERNATE turns it
// round and its absence restarts the ramp.
constexpr eEnvelopeEnd EnvelopeEnd(int shape)
{
	const bool hold = shape & 1, alternate = shape & 2, attack = shape & 4, cont = shape & 8;
	if(!cont)
		return ENV_SILENT;
	if(hold)
		return attack != alternate ? ENV_FULL : ENV_SILENT;
	return alternate ? ENV_TURN : ENV_REPEAT;
}
constexpr std::array<eEnvelopeEnd, 16> MakeEnvelopeEnds()
{
	std::array<eEnvelopeEnd, 16> t {};
	for(int shape = 0; shape < 16; ++shape)
		t[shape] = EnvelopeEnd(shape);
	return t;
}
constexpr std::array<eEnvelopeEnd, 16> ENVELOPE_END = MakeEnvelopeEnds();
} // namespace

eAY::eAY()
{
	SetTimings(chip_tick_rate, DEFAULT_SAMPLE_RATE);
	SetVolumes(MASTER_VOLUME, &SNDR_VOL_AY, &SNDR_PAN_ABC);
	ResetRegisters();
}

void eAY::Reset()
{
	ResetRegisters();
}

// Registers 0-13 are cleared; then every register is written with a different value and back,
// so that each one's effect is applied again although its value ends up unchanged. The
// envelope restarts. Counters, outputs and the noise register run on.
void eAY::ResetRegisters()
{
	for(int r = 0; r < 14; ++r)
		regs[r] = 0;
	for(int r = 0; r < REGS; ++r)
	{
		active_reg = byte(r);
		const byte value = regs[r];
		WriteRegister(value ^ 1, 0);
		WriteRegister(value, 0);
	}
}

void eAY::PortRead(word /*port*/, byte* value, int /*tact*/)
{
	*value = active_reg < REGS ? regs[active_reg] : 0xFF;
}

void eAY::PortWrite(word port, byte value, int tact)
{
	if(IsSelectPort(port))
		Select(value);
	if(IsDataPort(port))
		WriteRegister(value, dword(tact));
}

void eAY::WriteRegister(byte value, dword tact)
{
	const int r = active_reg;
	if(r >= REGS)
		return;
	value &= VALUE_MASK[r];
	// Writing the envelope shape always restarts the envelope, even with the same value.
	if(r != 13 && value == regs[r])
		return;
	regs[r] = value;
	// The chip runs up to the write with the new value already stored, so that an envelope
	// cycle ending on the way is judged by the new shape.
	if(tact)
		RunTo(tact * tick_mult / 16384);
	ApplyRegister(r);
}

void eAY::ApplyRegister(int r)
{
	remix = true;
	switch(r)
	{
	case 0:
	case 1:
	case 2:
	case 3:
	case 4:
	case 5:
	{
		const int k = r / 2;
		tone_period[k] = regs[2 * k] + 256u * regs[2 * k + 1];
		break;
	}
	case 6:
		noise_period = 2u * regs[6];
		break;
	case 7:
		for(int k = 0; k < 3; ++k)
		{
			tone_off[k] = Mask(regs[7] & (1 << k));
			noise_off[k] = Mask(regs[7] & (8 << k));
		}
		break;
	case 8:
	case 9:
	case 10:
	{
		const int k = r - 8;
		const bool envelope = regs[r] & 0x10;
		const bool use_changed = env_use[k] != Mask(envelope);
		env_use[k] = Mask(envelope);
		fixed_vol[k] = envelope ? 0 : 2u * (regs[r] & 0x0F) + 1;
		if(use_changed)
			FindEnvelopeSteps();
		break;
	}
	case 11:
	case 12:
		env_period = regs[11] + 256u * regs[12];
		break;
	case 13:
		env_count = 0;
		if(regs[13] & 4)
		{
			env = 0;
			env_step = 1;
		}
		else
		{
			env = 31;
			env_step = -1;
		}
		break;
	default: // 14, 15: the I/O ports, no sound
		break;
	}
	SelectVolumes();
	FindHeard();
}

void eAY::FrameEnd(dword tacts)
{
	const std::uint64_t end = (total_tacts + tacts) * chip_tick_rate / system_clock;
	RunTo(dword(end - chip_ticks_base));
	eDeviceSound::FrameEnd(tick);
	total_tacts += tacts;
	chip_ticks_base += tick;
	tick = 0;
}

void eAY::SetVolumes(unsigned amplitude, const SNDCHIP_VOLTAB* volumes, const SNDCHIP_PANTAB* panning)
{
	// 65535 (full volume) x 300 (the panning percentages of the three channels of one side
	// sum to at most 300, so a full mix reaches the amplitude).
	constexpr std::uint64_t SCALE = 65535ull * 300;
	for(int i = 0; i < SIDES; ++i)
	{
		for(int j = 0; j < LEVELS; ++j)
			vols[i][j] = int(std::uint64_t(volumes->v[j]) * panning->raw[i] * amplitude / SCALE);
	}
	for(int k = 0; k < 3; ++k)
	{
		sounds_above_0[k] = false;
		for(int j = 0; j < LEVELS; ++j)
		{
			channel_levels[k][j] = Packed(vols[2 * k][j], vols[2 * k + 1][j]);
			sounds_above_0[k] |= channel_levels[k][j] != channel_levels[k][0];
		}
	}
	remix = true;
	FindEnvelopeSteps();
	FindHeard();
}

// Which steps of the envelope move the level of a channel that uses it: the AY's curve holds
// each level for two envelope values, so every other step changes nothing.
void eAY::FindEnvelopeSteps()
{
	envelope_steps = 0;
	for(int e = 0; e + 1 < LEVELS; ++e)
	{
		for(int k = 0; k < 3; ++k)
		{
			if(env_use[k] && channel_levels[k][e] != channel_levels[k][e + 1])
				envelope_steps |= 1u << e;
		}
	}
}

void eAY::RunTo(dword n)
{
	if(tick_by_tick)
		RunTicks(n);
	else
		RunByEvents(n);
}

// Inlined into the runs, where it is the inner step.
[[gnu::always_inline]] inline void eAY::Mix()
{
	remix = false;
	const int a = ChannelIndex(0), b = ChannelIndex(1), c = ChannelIndex(2);
	const std::uint64_t mix = channel_levels[0][a] + channel_levels[1][b] + channel_levels[2][c];
	const int left = int(dword(mix)), right = int(mix >> 32);
	if(left != MixLeft() || right != MixRight())
		ChangeLevel(tick, left, right);
}

// A counter that reaches its period restarts, so periods 0 and 1 both fire every tick. The
// mix is a function of the generator outputs, the registers and `vols`; on a tick where none
// of them changed it would repeat the last mix, so it is skipped.
void eAY::RunTicks(dword n)
{
	CatchUpNoise();
	while(tick < n)
	{
		++tick;
		bool changed = remix;
		for(int k = 0; k < 3; ++k)
		{
			if(++tone_count[k] >= tone_period[k])
			{
				tone_count[k] = 0;
				tone_out[k] = ~tone_out[k];
				changed = true;
			}
		}
		if(++noise_count >= noise_period)
		{
			StepNoise();
			changed = true;
		}
		if(++env_count >= env_period)
		{
			StepEnvelope();
			changed = true;
		}
		if(changed)
			Mix();
	}
}

namespace
{
// Ticks until a counter at `count` next reaches `period` (at least one).
constexpr dword TicksToFire(dword count, dword period)
{
	return period > count ? period - count : 1;
}
// Advances a counter by `ticks` and gives how often it reached its period on the way.
inline dword Advance(dword& count, dword period, dword ticks)
{
	const dword first = TicksToFire(count, period);
	if(ticks < first)
	{
		count += ticks;
		return 0;
	}
	const dword rest = ticks - first, every = period ? period : 1;
	if(rest < every)
	{
		count = rest;
		return 1;
	}
	if(every == 1) // periods 0 and 1: every tick
	{
		count = 0;
		return ticks;
	}
	count = rest % every;
	return 1 + rest / every;
}
} // namespace

// A run in which nothing can move the mix (no heard generator moves, no register changed):
// every counter, the noise register and the envelope moved over it in one step.
void eAY::Leap(dword ticks)
{
	tick += ticks;
	for(int k = 0; k < 3; ++k)
	{
		if(Advance(tone_count[k], tone_period[k], ticks) & 1)
			tone_out[k] = ~tone_out[k];
	}
	if(const dword shifts = Advance(noise_count, noise_period, ticks))
		ShiftNoise(shifts);
	if(const dword steps = Advance(env_count, env_period, ticks))
		StepEnvelope(steps);
}

// A counter followed by the ticks it fires on: `origin` is the tick its count was 0 (the
// count is the ticks since), `next` the tick it fires on next.
struct eAY::eCounter
{
	dword origin, next, every;
	eCounter(dword tick, dword count, dword period)
		: origin(tick - count), next(tick + TicksToFire(count, period)), every(period ? period : 1)
	{
	}
	void Fired(dword t)
	{
		origin = t;
		next = t + every;
	}
	// Fires it at once on every tick up to `n` that it came due on; gives how often.
	dword CatchUp(dword n)
	{
		if(next > n)
			return 0;
		const dword fires = 1 + (n - next) / every;
		Fired(next + (fires - 1) * every);
		return fires;
	}
};

// The firing of a heard noise counter that changes the output: the bits that the next 16
// shifts bring to the output are already in the register, bits 15 down to 0.
dword eAY::NoiseWake(const eCounter& noise) const
{
	const dword out = noise_shift >> 16 & 1;
	const dword differ = (noise_shift ^ (0u - out)) & 0xFFFF;
	const dword shifts = differ ? dword(std::countl_zero(differ)) - 15 : 16;
	return noise.next + (shifts - 1) * noise.every;
}

// The same ticks as RunTicks, taken from event to event: the mixed level can only change on
// a tick where a generator that is heard fires (or right after a register write), so only
// those generators are followed, each to its own next firing (the noise to the firing that
// changes its output), and the chip mixes once per such tick. The unheard ones are fired all
// at once when the run ends, as often as they came due. Between runs (where the registers
// change) the counters are kept as counts.
void eAY::RunByEvents(dword n)
{
	if(tick >= n)
		return;
	if(!remix && !heard.tone[0] && !heard.tone[1] && !heard.tone[2] && !heard.noise && !(heard.envelope && env_step))
	{
		Leap(n - tick);
		return;
	}
	enum { TONES = 3, NOISE = 3, ENVELOPE = 4, COUNTERS = 5 };
	dword* const counts[COUNTERS] = {&tone_count[0], &tone_count[1], &tone_count[2], &noise_count, &env_count};
	eCounter c[COUNTERS] = {{tick, tone_count[0], tone_period[0]}, {tick, tone_count[1], tone_period[1]},
		{tick, tone_count[2], tone_period[2]}, {tick, noise_count, noise_period}, {tick, env_count, env_period}};
	// The tick each counter is next looked at: its next firing when it is followed, never
	// when it is not (a tick no run reaches).
	constexpr dword NEVER = ~dword(0);
	dword wake[COUNTERS];
	for(int k = 0; k < TONES; ++k)
		wake[k] = heard.tone[k] ? c[k].next : NEVER;
	wake[NOISE] = heard.noise ? NoiseWake(c[NOISE]) : NEVER;
	wake[ENVELOPE] = heard.envelope && env_step ? c[ENVELOPE].next : NEVER;
	while(tick < n)
	{
		dword t = remix ? tick + 1 : n;
		for(const dword w : wake)
			t = std::min(t, w);
		bool changed = remix;
		for(int k = 0; k < TONES; ++k)
		{
			if(wake[k] == t)
			{
				c[k].Fired(t);
				wake[k] = c[k].next;
				tone_out[k] = ~tone_out[k];
				changed = true;
			}
		}
		if(wake[NOISE] == t)
		{
			const dword out = noise_out;
			ShiftNoise(c[NOISE].CatchUp(t));
			wake[NOISE] = NoiseWake(c[NOISE]);
			changed |= noise_out != out;
		}
		if(wake[ENVELOPE] == t)
		{
			c[ENVELOPE].Fired(t);
			const int before = env;
			StepEnvelope();
			wake[ENVELOPE] = env_step ? c[ENVELOPE].next : NEVER; // held: it no longer moves the mix
			const bool one_step = env - before == 1 || before - env == 1;
			changed |= !one_step || (envelope_steps >> std::min(before, env) & 1);
		}
		tick = t;
		if(changed)
			Mix();
	}
	for(int k = 0; k < TONES; ++k)
	{
		if(c[k].CatchUp(n) & 1)
			tone_out[k] = ~tone_out[k];
	}
	if(const dword shifts = c[NOISE].CatchUp(n))
		ShiftNoise(shifts);
	if(const dword steps = c[ENVELOPE].CatchUp(n))
		StepEnvelope(steps);
	for(int i = 0; i < COUNTERS; ++i)
		*counts[i] = n - c[i].origin;
}

// Which generators can move the mix: a channel is heard when some level it can select differs
// from that of index 0 on either side (a fixed volume selects its own index or 0, the envelope
// any); its tone counts when not disabled, the noise when any heard channel lets it through.
void eAY::FindHeard()
{
	heard = {};
	for(int k = 0; k < 3; ++k)
	{
		const std::uint64_t* levels = channel_levels[k];
		const bool audible = env_use[k] ? sounds_above_0[k] : levels[fixed_vol[k]] != levels[0];
		if(!audible)
			continue;
		heard.tone[k] = !tone_off[k];
		heard.noise |= !noise_off[k];
		heard.envelope |= env_use[k] != 0;
	}
	if(heard.noise)
		CatchUpNoise();
}

// A 17-bit shift register with inverted feedback from bits 16 and 13 (x^17 + x^14 + 1): it runs
// through every 17-bit state but all ones. The output is the bit shifted into position 16.
void eAY::StepNoise()
{
	noise_count = 0;
	const dword feedback = ((noise_shift >> 16) ^ (noise_shift >> 13)) & 1;
	noise_shift = (2 * noise_shift + 1) ^ feedback;
	noise_out = NoiseOut(noise_shift);
}

// `shifts` shifts of the register. While no channel hears the noise its output cannot move
// the mix, so the shifts are only counted, and made when a channel hears it again (or the
// chip runs tick by tick). The register's 17 low bits repeat every 131071 shifts, and the
// bits above them are the last bits shifted out, so the count drops whole periods once it
// has more than 15 shifts besides.
void eAY::ShiftNoise(dword shifts)
{
	if(heard.noise)
	{
		noise_shift = ShiftedNoise(noise_shift, shifts);
		noise_out = NoiseOut(noise_shift);
		return;
	}
	constexpr dword PERIOD = 131071;
	noise_unheard_shifts += shifts; // shifts < 2^32 - 2 * PERIOD: at most a frame's ticks
	if(noise_unheard_shifts >= 2 * PERIOD)
		noise_unheard_shifts = PERIOD + noise_unheard_shifts % PERIOD;
}

void eAY::CatchUpNoise()
{
	noise_shift = ShiftedNoise(noise_shift, noise_unheard_shifts);
	noise_out = NoiseOut(noise_shift);
	noise_unheard_shifts = 0;
}

// The bit shifted in is NOT(bit 16 XOR bit 13), and the 14 bits that follow depend only on
// bits already in the register, so up to 14 of them come from one XOR of the register with
// itself three places further up.
dword eAY::ShiftedNoise(dword x, dword shifts)
{
	constexpr dword BATCH = 14;
	for(; shifts >= BATCH; shifts -= BATCH)
		x = (x << BATCH) | (~(x ^ (x >> 3)) & ((1u << BATCH) - 1));
	if(shifts)
		x = (x << shifts) | ((~(x ^ (x >> 3)) >> (BATCH - shifts)) & ((1u << shifts) - 1));
	return x;
}

void eAY::StepEnvelope()
{
	env_count = 0;
	env += env_step;
	if(env < 0 || env > 31)
		EndRamp();
	SelectVolumes();
}

// `steps` steps at once: along the ramp in one move, the end rule at each end. Once a shape
// repeats (a sawtooth after 32 steps, a triangle after 64) whole cycles are dropped.
void eAY::StepEnvelope(dword steps)
{
	while(steps && env_step)
	{
		const dword to_end = env_step > 0 ? dword(32 - env) : dword(env + 1);
		if(steps < to_end)
		{
			env += env_step * int(steps);
			break;
		}
		env += env_step * int(to_end);
		steps -= to_end;
		EndRamp();
		if(env_step)
			steps %= ENVELOPE_END[regs[13]] == ENV_REPEAT ? 32 : 64;
	}
	SelectVolumes();
}

void eAY::SelectVolumes()
{
	for(int k = 0; k < 3; ++k)
		volume_index[k] = (dword(env) & env_use[k]) | fixed_vol[k];
}

// The envelope has left 0..31: what follows is the shape's.
void eAY::EndRamp()
{
	switch(ENVELOPE_END[regs[13]])
	{
	case ENV_SILENT:
		env = 0;
		env_step = 0;
		break;
	case ENV_REPEAT:
		env &= 31;
		break;
	case ENV_TURN:
		env_step = -env_step;
		env += env_step;
		break;
	case ENV_FULL:
		env = 31;
		env_step = 0;
		break;
	}
}
