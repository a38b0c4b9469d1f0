#pragma once
// eTape: the cassette recorder. It holds one tape image, converted when it is opened into a
// stream of pulses (ePulseStream: one byte a pulse, indexing a table of at most 256 lengths,
// plus the block records where playing may start), and plays it against the machine's
// absolute T-state clock (T() of the frame start plus the frame-relative tact).
//
// The signal is bit 6 of every read of an even port (port FE; the keyboard answers first
// and leaves bit 6 clear) and goes to the loudspeaker through the sound base at level 1000.
// The tape advances only when it is read, by the processor or by fast loading (SignalAt):
// every edge that is due by then is taken in order, so a read long after several edges
// returns the level after the last one. Edges of earlier frames make no sound.
//
//   tape.Open("tzx", data, size);   // stopped at block 0; false (reason on stderr) when broken
//   tape.Start();                   // plays from the start of the current block, low first
//   tape.Stop();                    // remembers the block it stopped in
//
// The end of the stream stops the tape and rewinds it to block 0; a stop marker stops it
// with the block behind the marker current. Every stop, a reset and every open clear the
// processor's step hook: fast loading ends with the tape.

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/Vazeze.h"
#include "sound/DeviceSound.h"
#include "tape/PulseStream.h"

class eTape : public eDeviceSound
{
public:
	static constexpr std::uint64_t NEVER = 0x7FFFFFFFFFFFFFFF;
	static constexpr int SOUND_LEVEL = 1000;

	explicit eTape(eVazeze* vazeze) : vazeze(vazeze) {}

	// Replaces the tape by an image of type "tap", "tzx" or "csw" (exactly these strings).
	// An unknown type changes nothing. A known type first empties the tape; when the image
	// is broken, what was parsed before the fault stays inserted and false is returned.
	// Every failure is reported on standard error in one line.
	bool Open(const char* type, const void* data, size_t size);
	bool OpenTap(const void* data, size_t size);
	bool OpenTzx(const void* data, size_t size);
	bool OpenCsw(const void* data, size_t size);

	void Start();
	void Stop();
	bool Started() const { return play_pos != nullptr; }
	bool Inserted() const { return stream.Size() != 0; }
	// Advances the playback to `tact` of the current frame; the low byte of the level.
	byte SignalAt(int tact) { return Advance(tact); }

	int CurrentBlock() const { return current_block; }
	const xTape::ePulseStream& Stream() const { return stream; }
	// The playing position (null while stopped) and the end of the stream. Fast loading
	// decodes ahead from PlayPos and moves it on with Skip, to a position up to PlayEnd.
	const byte* PlayPos() const { return play_pos; }
	const byte* PlayEnd() const { return play_end; }
	void Skip(const byte* to) { play_pos = to; }
	std::uint64_t NextEdge() const { return next_edge; }

	// Where the tape stands, for a machine state that is put back later (rewinding): the
	// pulse played next, whether it plays, the time to its next edge and the level.
	struct ePosition
	{
		size_t pulse = 0;
		bool playing = false;
		std::int64_t edge_in = 0; // T-states from the current frame's start
		int level = -1;
		int block = 0;
	};
	ePosition Position() const;
	// Puts a position back on the same tape; one beyond its end leaves the tape stopped.
	void Position(const ePosition& p);

	void Init() override;
	void Reset() override;
	bool DecodeRead(word port) const override { return !(port & 1); }
	void PortRead(word, byte* value, int tact) override { *value |= Advance(tact) & 0x40; }
	dword PortAccess() const override { return PORT_READ; }

private:
	bool Parse(const char* type, bool (*parser)(xTape::ePulseStream&, const void*, size_t, std::string*),
		const void* data, size_t size);
	// Empties the tape: no pulses, no blocks, stopped at block 0, no step hook.
	void Clear();
	void ClearStepHook();
	byte Advance(int tact)
	{
		const std::uint64_t frame_start = FrameStartTime();
		const std::uint64_t now = frame_start + std::uint64_t(std::int64_t(tact));
		while(next_edge < now)
		{
			if(!TakeEdge(frame_start, dword(tact)))
				break;
		}
		return byte(level);
	}
	// Plays the edge at next_edge; false when the tape stopped there.
	bool TakeEdge(std::uint64_t frame_start, dword tact);
	std::uint64_t FrameStartTime() const { return vazeze ? vazeze->T() : 0; }

	eVazeze* vazeze;
	std::uint64_t next_edge = NEVER;
	const byte* play_pos = nullptr;
	const byte* play_end = nullptr;
	int current_block = 0;
	int level = -1;
	xTape::ePulseStream stream;
};
