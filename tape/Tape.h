#pragma once
// eTape: the cassette recorder. It holds one tape as it is stored (eTapeImage: the file and
// a record per block) and plays it against the machine's absolute T-state clock (T() of
// the frame start plus the frame-relative tact). The pulses are produced from the stored
// blocks as the tape plays (ePulseSource), into a stream that runs a block or two ahead of
// the playing position (ePulseStream: one byte a pulse), so a tape costs little more memory
// than its file however long it plays.
//
// The signal is bit 6 of every read of an even port (port FE; the keyboard answers first
// and leaves bit 6 clear) and goes to the loudspeaker through the sound base, centred on 0:
// +SOUND_LEVEL while high, -SOUND_LEVEL while low (as loud as the beeper's square wave of
// 0 and 8192), 0 while stopped. The tape advances when it is read, by the processor or by
// fast loading (SignalAt): every edge that is due by then is taken in order, so a read long
// after several edges returns the level after the last one. Edges of earlier frames make
// no sound. It also advances with time, as a real recorder does: at a frame's end in which
// nothing read it, it takes the edges due before the frame, so a tape that no program reads
// still runs to its end or to a stop and stops there (a frame late at most).
//
//   tape.Open("tzx", data, size, &why); // stopped at block 0; false and nothing changed when refused
//   tape.Start();                       // plays from the start of the current block, low first
//   tape.Stop();                        // remembers the block it stopped in
//   tape.Select(3);                     // stopped, at block 3 (Rewind: at block 0)
//
// "Blocks" here are the tape's records, the places where playing may start (see
// eTapeImage). The end of the tape stops it and rewinds it to block 0; a stop marker stops
// it with the block behind the marker current. The owner learns of every start and of
// every stop (a reset and an open stop the tape too) through OnMotion: the machine installs
// fast loading as the tape starts and removes it as it stops.
//
// The tape is built with the machine's clock and its ROM device (for the stops meant for a
// 48K machine only); without them time starts at 0 and the machine counts as a 128K one.
// Whoever moves the clock on tells the tape (ClockMoved), which keeps its next edge as a
// tact of the frame for the reads' one comparison.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/LoadError.h"
#include "board/TactClock.h"
#include "sound/DeviceSound.h"
#include "tape/PulseStream.h"
#include "tape/TapeImage.h"
#include "tape/TapeTimes.h"

namespace xTape
{
class ePulseSource;
}
class eRom;

// What the user interface shows of the tape.
struct eTapeStatus
{
	bool inserted = false;
	bool playing = false;
	int block = 0;	  // the current block (while playing, the one being played)
	int blocks = 0;	  // how many the tape has
	int permille = 0; // how far into the tape's playing time the tape stands, 0-1000
};

class eTape final : public eDeviceSound
{
public:
	static constexpr std::uint64_t NEVER = 0x7FFFFFFFFFFFFFFF;
	static constexpr int SOUND_LEVEL = 4096;
	// The stream holds the rest of the block being played and the whole next block, so fast
	// loading can decode a block from PlayPos without the stream running out; for longer
	// blocks at least LOOKAHEAD pulses, more than the longest block the ROM's loader reads
	// (a pilot tone and 65537 bytes of 16 pulses).
	static constexpr size_t LOOKAHEAD = size_t(1088) << 10;

	explicit eTape(const eTactClock* clock = nullptr, const eRom* rom = nullptr);
	~eTape() override;

	// Called with true after each start, with false after each stop (also of a tape that
	// was stopped already).
	using eMotion = std::function<void(bool playing)>;
	void OnMotion(eMotion motion) { on_motion = std::move(motion); }

	// Replaces the tape by an image of type "tap", "tzx", "csw" or "pzx" (exactly these
	// strings), stopped at block 0. A refused image (an unknown type, a broken file) changes
	// nothing: the tape that was inserted stays, playing or not, and false is returned with
	// the reason in `why`; without `why` the reason goes to standard error in one line.
	bool Open(const char* type, const void* data, size_t size, eLoadError* why = nullptr);

	void Start();
	// Out of line: the edge path calls it only at the tape's end or at a stop.
	[[gnu::noinline]] void Stop();
	// Takes the tape out: stopped, nothing inserted.
	void Eject() { Init(); }
	bool Started() const { return play_pos != nullptr; }
	// Whether a program read the playing tape in the last frame (as far as the tape can
	// tell: one waiting out a long pulse counts as read). False while stopped.
	bool Heeded() const { return Started() && !unread_frames; }
	bool Inserted() const { return image && image->HasPulses(); }
	// Advances the playback to `tact` of the current frame; the EAR bit as port FE shows it
	// (EAR_HIGH or 0).
	byte SignalAt(int tact) { return Advance(tact); }

	// The tape's blocks for the user: how many, their names, the current one.
	int BlockCount() const { return image ? image->RecordCount() : 0; }
	std::string BlockName(int block) const { return image->RecordName(block); }
	int CurrentBlock() const;
	// Stops the tape at the start of a block (clamped to the tape); Rewind is block 0.
	void Select(int block);
	void Rewind() { Select(0); }
	eTapeStatus Status() const;
	// The machine the tape says it needs (the TZX hardware block), ANY when it says nothing.
	xTape::eMachineNeed NeededMachine() const { return image ? image->need : xTape::eMachineNeed::ANY; }

	// The stream being played. The playing position (null while stopped) and the end of the
	// pulses ready: fast loading decodes ahead from PlayPos and moves it on with Skip, to a
	// position up to PlayEnd. Positions are valid until the tape next moves.
	const xTape::ePulseStream& Stream() const { return stream; }
	const byte* PlayPos() const { return play_pos; }
	const byte* PlayEnd() const { return play_end; }
	void Skip(const byte* to);
	// Skip, for a block passed at `tact` whose last edge the reader has just seen: the pulse
	// at `to` (high when `high`) starts now, as that edge would have started it; it plays for
	// what was left of the pulse playing and its own length, so every later edge keeps its
	// time. At the end of the pulses ready, only the level is set.
	void SkipToEdge(const byte* to, bool high, int tact);
	std::uint64_t NextEdge() const { return next_edge; }
	// The next edge as a tact of the current frame: a read at any later tact takes it, one
	// at this tact or before does not. INT_MAX while none is to come (or beyond an int).
	int NextEdgeTact() const { return edge_tact; }
	// The machine's clock has moved on (by a frame): the tact of the next edge is counted
	// from the new frame start. The machine calls it whenever it moves the clock.
	void ClockMoved()
	{
		if(Started()) // stopped, there is no edge to come (INT_MAX)
			edge_tact = TactOf(next_edge);
	}

	// Where the tape stands, for a machine state that is put back later (rewinding): the
	// block it is in and whether it plays. Pulses are made as the tape plays, so a position
	// put back starts that block again from its beginning.
	struct ePosition
	{
		bool playing = false;
		int block = 0;
	};
	ePosition Position() const;
	// Puts a position back on the same tape; one beyond its end leaves the tape stopped.
	void Position(const ePosition& p);

	void Init() override;
	void Reset() override;
	void FrameEnd(dword tacts) override;
	bool DecodeRead(word port) const override { return !(port & 1); }
	void PortRead(word, byte* value, int tact) override { *value |= Advance(tact); }
	dword PortAccess() const override { return PORT_READ; }
	ePortReader Reader() const override { return &ReadStep; }

private:
	// Pulses are produced in pieces of this many; played pulses are forgotten in pieces of
	// DROP_AFTER.
	static constexpr size_t CHUNK = 16384;
	static constexpr size_t DROP_AFTER = 4 * CHUNK;
	// The blocks of the image ready after the one being played, when they are short: a
	// group end, a pause, a group start, a tone, sync pulses, pure data and the next one.
	static constexpr int RECORDS_AHEAD = 7;

	void Moved(bool playing) const
	{
		if(on_motion)
			on_motion(playing);
	}
	// Makes pulses ahead of play_pos as LOOKAHEAD tells.
	void Refill();
	// The tape has played to its end (or its bound): stop and rewind.
	void End();
	void Sound(dword tact, int sound) { eDeviceSound::Update(tact, sound, sound); }
	byte Advance(int tact)
	{
		const std::uint64_t frame_start = FrameStartTime();
		const std::uint64_t now = frame_start + std::uint64_t(std::int64_t(tact));
		while(next_edge < now)
		{
			if(!TakeEdge(frame_start, dword(tact)))
				break;
		}
		return ear;
	}
	// The port's step in the device table (see eDevice). Most reads find the tape stopped (no
	// edge to come, the level high) or between two edges: they only OR in the level, and
	// only a read that finds an edge due goes the way that plays it.
	static byte ReadStep(const ePortReadStep* step, word port, byte value, int tact)
	{
		const eTape* tape = static_cast<const eTape*>(step->device);
		if(tact > tape->edge_tact) [[unlikely]]
			return ReadStepTakingEdges(step, port, value, tact);
		return ReadNext(step, port, byte(value | tape->ear), tact);
	}
	[[gnu::noinline]] static byte ReadStepTakingEdges(const ePortReadStep* step, word port, byte value, int tact)
	{
		return ReaderOf<eTape>(step, port, value, tact);
	}
	// At a frame's end, the edges due before the frame, which nothing read. Out of line: the
	// frame's end costs a test when the tape was read.
	[[gnu::noinline]] void PlayUnread();
	// Plays the edge at next_edge; false when the tape stopped there.
	bool TakeEdge(std::uint64_t frame_start, dword tact);
	std::uint64_t FrameStartTime() const { return clock ? clock->T() : 0; }
	// A time as a tact of the current frame, held to an int.
	int TactOf(std::uint64_t time) const
	{
		const std::int64_t tact = std::int64_t(time) - std::int64_t(FrameStartTime());
		return tact < INT_MIN ? INT_MIN : tact > INT_MAX ? INT_MAX : int(tact);
	}
	void NextEdgeAt(std::uint64_t time)
	{
		next_edge = time;
		edge_tact = TactOf(time);
	}
	// Whether the machine is a 48K one (port 7FFD off), for the stops meant for one only.
	bool Machine48k() const;

	const eTactClock* clock;
	const eRom* rom;
	eMotion on_motion;
	std::uint64_t next_edge = NEVER; // NEVER while stopped
	// next_edge as a tact of the current frame (TactOf), so that a read tests for an edge
	// due with one comparison; kept with next_edge and the clock.
	int edge_tact = INT_MAX;
	const byte* play_pos = nullptr;
	const byte* play_end = nullptr;
	const byte* refill_at = nullptr; // play_pos from here on calls for more pulses
	int current_block = 0;
	int unread_frames = 0;	// frames at whose end edges before the frame were still due
	int start_block = 0;		// the block the tape started from
	std::uint64_t played = 0; // the length of the pulses played since
	xTape::eTapeTimes times;
	static constexpr byte EAR_HIGH = 0x40;
	byte ear = EAR_HIGH; // the level as bit 6 of port FE
	std::unique_ptr<xTape::eTapeImage> image;
	std::unique_ptr<xTape::ePulseSource> source;
	xTape::ePulseStream stream;
};
