#include "tape/PulseSource.h"

#include <algorithm>

#include "tape/ImageReader.h"
#include "tape/PulseStream.h"

namespace xTape
{
namespace
{
constexpr dword CLOCK = 3500000;
static_assert(ePulseSource::STOP_MARKER == ePulseLengths::STOP_MARKER);

// Bits of the data bytes that a block plays: all but the unused low bits of the last byte.
std::uint64_t DataBits(size_t count, int last_bits)
{
	return count ? std::uint64_t(count - 1) * 8 + std::uint64_t(std::clamp(last_bits, 0, 8)) : 0;
}

int Bit(const byte* data, std::uint64_t i)
{
	return (data[i / 8] >> (7 - i % 8)) & 1;
}

// Where the tables of a generalized data block (TZX 0x19) lie in its fields.
struct eGeneralLayout
{
	std::uint64_t totp, totd;
	int npp, asp, npd, asd, nb;
	std::uint64_t pilot_defs, pilot_stream, data_defs, data_stream, end;

	explicit eGeneralLayout(const eImageReader& f)
	{
		totp = f.Get(6, 4);
		npp = int(f.Get(10, 1));
		asp = f.Get(11, 1) ? int(f.Get(11, 1)) : 256;
		totd = f.Get(12, 4);
		npd = int(f.Get(16, 1));
		asd = f.Get(17, 1) ? int(f.Get(17, 1)) : 256;
		nb = 0;
		while((1 << nb) < asd)
			++nb;
		pilot_defs = 18;
		pilot_stream = pilot_defs + (totp ? std::uint64_t(asp) * (1 + 2 * npp) : 0);
		data_defs = pilot_stream + totp * 3;
		data_stream = data_defs + (totd ? std::uint64_t(asd) * (1 + 2 * npd) : 0);
		end = data_stream + (totd * std::uint64_t(nb) + 7) / 8;
	}
	// The symbol at position `i` of the data stream.
	int DataSymbol(const byte* fields, std::uint64_t i) const
	{
		int symbol = 0;
		for(int k = 0; k < nb; ++k)
			symbol = symbol << 1 | Bit(fields + data_stream, i * std::uint64_t(nb) + std::uint64_t(k));
		return symbol;
	}
};
} // namespace

eDataBlock eDataBlock::Standard(byte first, dword pause_ms)
{
	return {2168, 667, 735, 855, 1710, first < 4 ? 8064 : 3220, pause_ms, 8};
}

bool GeneralBlockValid(const byte* fields, size_t size)
{
	const eImageReader f(fields, size);
	if(size < 18)
		return false;
	const eGeneralLayout g(f);
	if(g.end > size)
		return false;
	for(std::uint64_t i = 0; i < g.totp; ++i)
	{
		if(int(f.Get(size_t(g.pilot_stream + 3 * i), 1)) >= g.asp)
			return false;
	}
	// With an alphabet of a power of two every symbol of NB bits is defined; otherwise the
	// stream is short enough to look at (its bits lie in the block).
	if((g.asd & (g.asd - 1)) == 0)
		return true;
	for(std::uint64_t i = 0; i < g.totd; ++i)
	{
		if(g.DataSymbol(fields, i) >= g.asd)
			return false;
	}
	return true;
}

ePulseSource::ePulseSource(const eTapeImage& image, size_t first_block, bool machine_48k)
	: image(image), machine_48k(machine_48k), next(first_block)
{
}

void ePulseSource::Fill(ePulseStream& stream, size_t size)
{
	out = &stream;
	until = size;
	while(!done && stream.Size() < until)
	{
		if(playing)
		{
			playing = Step();
			// Steps that make no pulse count as idle, like blocks without pulses.
			if(idle++ > MAX_IDLE)
			{
				cut_short = true;
				return Finish();
			}
			continue;
		}
		if(next >= image.BlockCount())
			return Finish();
		if(++idle > MAX_IDLE)
		{
			cut_short = true;
			return Finish();
		}
		current = next++;
		stream.Mark(stream.Size() + (pending_valid ? 1 : 0), image.RecordOf(current));
		playing = Enter(current);
	}
}

void ePulseSource::Finish()
{
	Flush();
	const bool closing = image.closing == eClosing::ALWAYS ||
		(image.closing == eClosing::WHEN_SHORT && any_output && last < CLOSING_PULSE);
	if(closing && !cut_short)
		Output(CLOSING_PULSE);
	done = true;
}

void ePulseSource::Flush()
{
	if(pending_valid)
		Output(pending);
	pending_valid = false;
}

void ePulseSource::Stop()
{
	Flush();
	Output(STOP_MARKER);
}

bool ePulseSource::Enter(size_t b)
{
	block = &image.Block(b);
	fields = image.Bytes(*block);
	const eImageReader f(fields, block->size);
	play = {};
	switch(block->kind)
	{
	case eKind::TAP_DATA:
		timing = eDataBlock::Standard(block->size ? fields[0] : 0xFF, 1000);
		return StartData(0);
	case eKind::TZX_STANDARD:
		timing = eDataBlock::Standard(block->size > 4 ? fields[4] : 0xFF, f.Get(0, 2));
		return StartData(4);
	case eKind::TZX_TURBO:
		timing = {f.Get(0, 2), f.Get(2, 2), f.Get(4, 2), f.Get(6, 2), f.Get(8, 2), int(f.Get(10, 2)), f.Get(13, 2), int(f.Get(12, 1))};
		return StartData(18);
	case eKind::TZX_PURE:
		timing = {0, 0, 0, f.Get(0, 2), f.Get(2, 2), eDataBlock::NO_PILOT, f.Get(5, 2), int(f.Get(4, 1))};
		return StartData(10);
	case eKind::TZX_TONE: play.left = f.Get(2, 2); return true;
	case eKind::TZX_PULSES: play.left = f.Get(0, 1); play.pos = 1; return true;
	case eKind::TZX_DIRECT:
		play.left = DataBits(block->size - 8, int(f.Get(4, 1)));
		play.pos = 0;
		return true;
	case eKind::TZX_CSW: play.pos = 14; return true;
	case eKind::CSW_FILE: play.pos = 32; return true;
	case eKind::TZX_GENERAL: return true;
	case eKind::TZX_PAUSE: return true;
	case eKind::PZX_PULSES: SetLevel(false); return true;
	case eKind::PZX_DATA:
		SetLevel(f.Get(0, 4) >> 31);
		play.left = f.Get(0, 4) & 0x7FFFFFFF;
		return true;
	case eKind::PZX_PAUSE:
		SetLevel(f.Get(0, 4) >> 31);
		Hold(f.Get(0, 4) & 0x7FFFFFFF);
		return false;
	case eKind::PZX_STOP: // flag 0 always, 1 on a 48K machine only
		if(f.Get(0, 2) == 0 || (f.Get(0, 2) == 1 && machine_48k))
			Stop();
		return false;
	case eKind::TZX_STOP_48K:
		if(machine_48k)
			Stop();
		return false;
	case eKind::TZX_LEVEL: SetLevel(f.Get(4, 1) != 0); return false;
	case eKind::TZX_JUMP: Jump(b, std::int16_t(f.Get(0, 2))); return false;
	case eKind::TZX_LOOP:
		loop_block = b;
		loop_left = f.Get(0, 2);
		return false;
	case eKind::TZX_LOOP_END:
		if(loop_left > 1)
		{
			--loop_left;
			next = loop_block + 1;
		}
		else
			loop_left = 0;
		return false;
	case eKind::TZX_CALL:
		call_block = b;
		call_count = f.Get(0, 2);
		call_entry = 0;
		NextCall();
		return false;
	case eKind::TZX_RETURN:
		if(call_count)
		{
			++call_entry;
			NextCall();
		}
		return false;
	case eKind::BROWSE:
	case eKind::INFO: return false;
	}
	return false;
}

// A jump by a number of blocks; a jump by 0 or off the tape goes on with the next block.
bool ePulseSource::Jump(size_t from, int offset)
{
	const std::int64_t to = std::int64_t(from) + offset;
	if(!offset || to < 0 || to >= std::int64_t(image.BlockCount()))
		return false;
	next = size_t(to);
	return true;
}

// Goes to the sequence of the call's current entry; after the last one, behind the call.
void ePulseSource::NextCall()
{
	const eImageReader f(image.Bytes(image.Block(call_block)), image.Block(call_block).size);
	for(; call_entry < call_count; ++call_entry)
	{
		if(Jump(call_block, std::int16_t(f.Get(2 + 2 * size_t(call_entry), 2))))
			return;
	}
	call_count = 0;
	next = call_block + 1;
}

bool ePulseSource::StartData(size_t data_at)
{
	play.pos = data_at;
	play.left = DataBits(block->size - data_at, timing.last_bits) * 2;
	play.stage = timing.pilot_count == eDataBlock::NO_PILOT ? DATA_BITS : DATA_PILOT;
	play.value = timing.pilot_count == eDataBlock::NO_PILOT ? 0 : dword(timing.pilot_count);
	return true;
}

bool ePulseSource::Step()
{
	const eImageReader f(fields, block->size);
	switch(block->kind)
	{
	case eKind::TAP_DATA:
	case eKind::TZX_STANDARD:
	case eKind::TZX_TURBO:
	case eKind::TZX_PURE: return StepData();
	case eKind::TZX_TONE:
		for(const dword length = f.Get(0, 2); play.left && Wanted(); --play.left)
			Toggle(length);
		return play.left != 0;
	case eKind::TZX_PULSES:
		if(!play.left)
			return false;
		--play.left;
		Toggle(f.Get(play.pos, 2));
		play.pos += 2;
		return true;
	case eKind::TZX_DIRECT: return StepDirect();
	case eKind::TZX_CSW: return StepRecording(false);
	case eKind::CSW_FILE: return StepRecording(true);
	case eKind::TZX_GENERAL: return StepGeneral();
	case eKind::TZX_PAUSE:
		if(const dword pause = f.Get(0, 2))
			Toggle(pause * TACTS_PER_MS);
		else
		{
			Toggle(TACTS_PER_MS);
			Stop();
		}
		return false;
	case eKind::PZX_PULSES: return StepPzxPulses();
	case eKind::PZX_DATA: return StepPzxData();
	default: return false;
	}
}

// Pilot, syncs, two pulses a bit, then the pause.
bool ePulseSource::StepData()
{
	switch(play.stage)
	{
	case DATA_PILOT:
		for(; play.value && Wanted(); --play.value)
			Toggle(timing.pilot);
		if(play.value)
			return true;
		Toggle(timing.sync1);
		play.stage = DATA_SYNC2;
		return true;
	case DATA_SYNC2:
		Toggle(timing.sync2);
		play.stage = DATA_BITS;
		return true;
	case DATA_BITS:
		for(; play.time < play.left && Wanted(); ++play.time)
			Toggle(Bit(fields + play.pos, play.time / 2) ? timing.one : timing.zero);
		if(play.time < play.left)
			return true;
		play.stage = DATA_PAUSE;
		if(timing.pause_ms)
		{
			Toggle(timing.pause_ms * TACTS_PER_MS);
			return false;
		}
		return false;
	}
	return false;
}

// Samples as a level over time: a pulse ends wherever the sampled level changes, and the
// time since the last change ends the block as one more pulse, even when it is 0.
bool ePulseSource::StepDirect()
{
	const eImageReader f(fields, block->size);
	const dword per_sample = f.Get(0, 2);
	if(play.stage == 0)
	{
		while(play.pos < play.left)
		{
			play.time += per_sample;
			const int sample = Bit(fields + 8, play.pos++);
			if(sample != int(play.value))
			{
				Toggle(Clamp(play.time));
				play.value ^= 1;
				play.time = 0;
				return true;
			}
		}
		Toggle(Clamp(play.time));
		play.stage = 1;
		return true;
	}
	if(const dword pause = f.Get(2, 2))
		Toggle(pause * TACTS_PER_MS);
	return false;
}

// Run lengths in samples: a byte, or 0 and a 32-bit count. A whole CSW file plays each run
// as an edge and a time of whole T-states per sample; a TZX recording (0x18) holds each
// run's level and ends it with an edge, on an exact time line, then pauses.
bool ePulseSource::StepRecording(bool csw_file)
{
	const eImageReader f(fields, block->size);
	const dword rate = csw_file ? f.Get(25, 2) : f.Get(6, 3);
	if(csw_file && play.stage == 0)
	{
		play.stage = 1;
		if(!(f.Get(28, 1) & 1))
		{
			Toggle(1); // the level is high when playback starts: a recording that starts low drops it
			return true;
		}
	}
	std::uint64_t samples;
	if(play.pos < block->size && f.Get(play.pos, 1))
		samples = f.Get(play.pos++, 1);
	else if(f.Has(play.pos + 1, 4))
	{
		samples = f.Get(play.pos + 1, 4);
		play.pos += 5;
	}
	else
	{
		// A long run whose count is cut off is dropped.
		if(!csw_file)
			Hold(f.Get(4, 2) * TACTS_PER_MS);
		return false;
	}
	if(csw_file)
	{
		Toggle(Clamp(samples * (CLOCK / rate)));
		return true;
	}
	const std::uint64_t from = play.time * CLOCK / rate;
	play.time += samples;
	Hold(Clamp(play.time * CLOCK / rate - from));
	SetLevel(!basis);
	return true;
}

bool ePulseSource::StepGeneral()
{
	const eImageReader f(fields, block->size);
	const eGeneralLayout g(f);
	switch(play.stage)
	{
	case 0: // the pilot and sync stream: (symbol, repeats) entries
		while(play.pos < g.totp)
		{
			const size_t entry = size_t(g.pilot_stream + 3 * play.pos);
			if(play.time < f.Get(entry + 1, 2))
			{
				++play.time;
				Symbol(size_t(g.pilot_defs) + f.Get(entry, 1) * size_t(1 + 2 * g.npp), g.npp);
				return true;
			}
			++play.pos;
			play.time = 0;
		}
		play.stage = 1;
		play.pos = 0;
		[[fallthrough]];
	case 1:
		if(play.pos < g.totd)
		{
			const int symbol = g.DataSymbol(fields, play.pos++);
			Symbol(size_t(g.data_defs) + size_t(symbol) * size_t(1 + 2 * g.npd), g.npd);
			return true;
		}
		if(const dword pause = f.Get(4, 2))
			Toggle(pause * TACTS_PER_MS);
		return false;
	}
	return false;
}

// A symbol: its flags set how its first pulse starts (0 an edge, 1 no edge, 2 low, 3
// high); every later pulse starts with an edge; a length of 0 ends the symbol early.
void ePulseSource::Symbol(size_t def, int max)
{
	const eImageReader f(fields, block->size);
	const int flags = int(f.Get(def, 1) & 3);
	if(flags >= 2)
		SetLevel(flags == 3);
	for(int k = 0; k < max; ++k)
	{
		const dword length = f.Get(def + 1 + 2 * size_t(k), 2);
		if(!length)
			return;
		if(k == 0 && flags)
			Hold(length);
		else
			Toggle(length);
	}
}

// PZX pulses: each holds the level for its time and ends with an edge; the block starts
// low. A repeat count (bit 15 set) may come first; a time with bit 15 set takes 31 bits.
bool ePulseSource::StepPzxPulses()
{
	const eImageReader f(fields, block->size);
	if(!play.left)
	{
		if(!f.Has(play.pos, 2))
			return false;
		dword word = f.Get(play.pos, 2);
		play.pos += 2;
		play.left = 1;
		if(word > 0x8000 && f.Has(play.pos, 2))
		{
			play.left = word & 0x7FFF;
			word = f.Get(play.pos, 2);
			play.pos += 2;
		}
		play.value = word;
		if(word >= 0x8000 && f.Has(play.pos, 2))
		{
			play.value = (word & 0x7FFF) << 16 | f.Get(play.pos, 2);
			play.pos += 2;
		}
		if(!play.left)
			return true;
	}
	--play.left;
	Hold(play.value);
	SetLevel(!basis);
	return true;
}

// PZX data: each bit a sequence of pulses (one for 0, one for 1), each ending with an
// edge, from the level given in the block; then the tail pulse.
bool ePulseSource::StepPzxData()
{
	const eImageReader f(fields, block->size);
	const size_t p0 = f.Get(6, 1), p1 = f.Get(7, 1);
	const size_t data_at = 8 + 2 * (p0 + p1);
	if(play.pos < play.left)
	{
		const int bit = Bit(fields + data_at, play.pos);
		const size_t count = bit ? p1 : p0;
		if(play.extra < count)
		{
			Hold(f.Get(8 + 2 * ((bit ? p0 : 0) + play.extra), 2));
			SetLevel(!basis);
		}
		if(++play.extra >= count)
		{
			play.extra = 0;
			++play.pos;
		}
		return true;
	}
	if(const dword tail = f.Get(4, 2))
	{
		Hold(tail);
		SetLevel(!basis);
	}
	return false;
}
} // namespace xTape
