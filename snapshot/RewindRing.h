#pragma once
// eRewindRing: the machine's last half minute in memory, one state a second, so that the
// user can go back to a moment before a mistake and go on from there.
//
// A state is what a snapshot holds (registers, ports, the eight RAM pages) plus what the
// moment needs beyond it: the processor's halt, address latch, T-state and step hook, the
// ULA's picture and flash phase, the tape's position and the raw tracks of every drive's
// disk. A state comes back through the snapshot path (reset, then the state put in), after
// which the rest is laid over it, so the machine equals the one captured in RAM, registers
// and picture. The sound chip and the floppy controller are left as the reset leaves them.
//
// Memory: the bulky parts are cut into chunks (a RAM page, the picture, a track) that are
// deflated into blobs. A chunk that did not change since the previous capture (same size,
// CRC-32 and Adler-32) shares the previous capture's blob, so the RAM pages a game does not
// touch and the tracks of a disk cost nothing per second. Blobs are counted references into
// a pool that keeps their buffers when they are freed, and zlib works in streams made once:
// after the first half minute a capture allocates nothing, and a frame never does.
//
//   ring.Frame(machine);         // after every emulated frame: a capture every second
//   ring.Restore(machine, 10);   // the state 10 captures before the newest
//   ring.Drop(10);               // forget the 10 newer ones: the restored state is the newest
//
// What is tied to one tape or disk image (the tape position, the tracks) is only right for
// the images that were in when the state was taken: whoever opens another image clears
// the ring.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "disk/Udi.h"
#include "snapshot/State.h"
#include "tape/Tape.h"
#include "z80/Z80.h"

class eVazeze;

namespace xSnapshot
{
class eRewindRing
{
public:
	static constexpr int SECONDS = 30;
	static constexpr int CAPACITY = SECONDS + 1; // the newest and the thirty before it
	// A second of the Pentagon: 3.5 MHz / 71680 T-states = 48.8 frames.
	static constexpr int FRAMES_PER_STATE = 49;
	static constexpr int DRIVES = 4;

	eRewindRing();
	~eRewindRing();
	eRewindRing(const eRewindRing&) = delete;
	eRewindRing& operator=(const eRewindRing&) = delete;

	// Counts an emulated frame; every FRAMES_PER_STATE-th one is captured.
	void Frame(eVazeze* vazeze);
	// Takes the machine's state now, replacing the oldest when the ring is full.
	void Capture(eVazeze* vazeze);
	// The states held, up to CAPACITY.
	int Count() const { return count; }
	// Puts the state `back` captures before the newest into the machine; false (the
	// machine untouched) when there is none.
	bool Restore(eVazeze* vazeze, int back);
	// Forgets the `newer` newest states; the frame count starts again.
	void Drop(int newer);
	void Clear();
	// The number of the capture (1 for the first since the ring was made) of the state
	// `back` before the newest; 0 when there is none.
	unsigned Serial(int back) const;
	// The bytes the ring holds now: blobs, states, buffers and zlib's working memory.
	size_t MemoryBytes() const;

private:
	struct eChunk
	{
		int blob = -1; // -1: no chunk (a track the disk does not have)
		dword size = 0, crc = 0, adler = 0;
	};
	struct eDrive
	{
		bool present = false;
		int cylinders = 0, sides = 0;
		std::vector<eChunk> tracks; // cylinder * sides + side
	};
	struct eSlot
	{
		unsigned serial = 0;
		eRegisters registers;
		byte halted = 0;
		word memptr = 0;
		int t = 0, ei_at = 0;
		xZ80::eZ80::eStepHook step_hook = nullptr;
		int flash = 0;
		eTape::ePosition tape;
		eChunk ram[eState::RAM_PAGES];
		eChunk picture;
		eDrive drives[DRIVES];
	};
	struct eBlob
	{
		std::vector<byte> data;
		int refs = 0;
	};
	struct eSpan
	{
		const byte* data;
		size_t size;
	};
	class eZlib;

	eSlot& Slot(int back);
	const eSlot& Slot(int back) const;
	void Release(eSlot& slot);
	void Release(eChunk& chunk);
	// Fills `chunk` from the spans: the previous capture's blob when nothing changed, else a
	// new blob.
	void Keep(eChunk* chunk, const eChunk* previous, eSpan first, eSpan second = {nullptr, 0});
	void KeepDisks(eVazeze* vazeze, eSlot& slot, const eSlot* previous);
	bool Unpack(const eChunk& chunk, byte* to, size_t size);
	void RestoreDisks(eVazeze* vazeze, const eSlot& slot);
	int NewBlob();

	std::array<eSlot, CAPACITY> slots;
	int head = 0;  // the slot the next capture goes into
	int count = 0;
	int frames = 0;
	unsigned captures = 0;
	std::vector<eBlob> blobs;
	std::vector<int> free_blobs;
	std::unique_ptr<eZlib> zlib;
	eState work; // a state put together for Capture and Restore
	std::vector<byte> packed, unpacked;
};
} // namespace xSnapshot
