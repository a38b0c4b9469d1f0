#pragma once
// eRzxReplay: plays an input recording back. It is a device of the table that claims no
// port while nothing plays, so the port reads of a machine that plays no recording cost
// what they did; while a recording plays it claims every port and, as the last device of
// each port's chain, answers every read with the recording's next value.
//
// A recording's frame ends where its fetch count is reached: the processor takes the
// recording machine's interrupt there instead of this machine's own (eZ80::on_fetch_limit,
// set only while a recording plays), so a recording made on a machine of other timing plays
// in step. At each frame's end all its reads must have been used; a read beyond a frame's
// values, a frame that ends with values left, or one whose count falls inside an
// instruction is out of step: the replay stops with the reason on the status line at the
// machine's frame end, and the machine goes on with its own input and interrupts. After the
// last frame the status line says "recording ended" and the user plays on. A reset or a
// snapshot load stops the replay.
//
//   PlayRzx(machine, data, size, &why);    // loads the snapshot, starts the replay
//   eRzxReplay* r = ReplayOf(machine);      // null until a recording was first opened

#include <string>

#include "base/LoadError.h"
#include "board/Device.h"
#include "snapshot/RzxFile.h"

class eDevices;
class eVazeze;
namespace xZ80
{
class eZ80;
}

namespace xSnapshot
{
class eRzxReplay final : public eDevice
{
public:
	eRzxReplay(xZ80::eZ80* cpu, eDevices* devices) : cpu(cpu), devices(devices) {}

	// Plays `recording` from the processor's present state, its snapshot already in.
	void Start(eRzx recording);
	bool Playing() const { return playing; }
	// The frame that plays, counted from 0; the recording's length when it ended.
	size_t Frame() const { return frame; }
	size_t Frames() const { return rzx.frames.size(); }
	// Why the last replay stopped out of step; empty when it did not.
	const std::string& OutOfStep() const { return out_of_step; }

	void Reset() override;
	void FrameEnd(dword tacts) override;
	dword PortAccess() const override { return PORT_READ; }
	bool DecodeRead(word) const override { return claimed; }
	void PortRead(word port, byte* value, int tact) override;

private:
	// The processor reached the frame's fetch count: the frame is checked and the next begins.
	static void FrameReached(void* self);
	void CloseFrame();
	// The processor takes its own interrupts again.
	void StopFrames();
	void Lose(const char* format, ...) __attribute__((format(printf, 2, 3)));
	// Claims no port any more.
	void Release();

	xZ80::eZ80* cpu;
	eDevices* devices;
	eRzx rzx;
	bool playing = false; // answering reads
	bool claimed = false; // the port tables were built with every port claimed
	size_t frame = 0;
	dword read = 0;        // reads answered in this frame
	dword frame_start = 0; // the processor's Fetches() when this frame began
	std::string out_of_step;
};

// Parses the recording, loads its snapshot and starts the replay (adding the player to the
// machine's devices the first time). A refused file leaves the machine as it was.
bool PlayRzx(eVazeze* vazeze, const void* data, size_t size, eLoadError* why);
eRzxReplay* ReplayOf(eVazeze* vazeze);
} // namespace xSnapshot
