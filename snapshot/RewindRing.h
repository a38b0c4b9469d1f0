#pragma once
// eRewindRing: the machine's last half minute in memory, one state a second, so that the
// user can go back to a moment before a mistake and go on from there.
//
// A state is what a snapshot holds (registers, ports, the eight RAM pages) plus what the
// moment needs beyond it (eMoment: the processor's halt, address latch and T-state, the
// ULA's flash phase, the tape's position), the ULA's picture and the raw tracks of every
// drive's disk. A state comes back through the snapshot path (reset, then the state put in), after
// which the rest is laid over it, so the machine equals the one captured in RAM, registers
// and picture. The sound chip and the floppy controller are left as the reset leaves them.
//
// Memory: the bulky parts are cut into chunks (a kilobyte of a RAM page, twelve rows of the
// picture, a track) that are deflated into blobs. A chunk that did not change since the
// previous capture shares the previous capture's blob, so the parts of RAM a game does not
// touch and the tracks of a disk cost nothing per second. The ring keeps the newest state's RAM and
// picture as they are (the state put together for Capture and Restore holds the RAM), so
// that a capture tells an unchanged block by comparing bytes, and a track by its write
// count (its sums when the count moved, since a restore writes a track back unchanged).
//
// Time: a capture compares and copies; the chunks it found changed are deflated over the
// frames that follow, a share of them each frame, from the kept copy (which stays as it was
// until the next capture). Whatever is still waiting is finished before the next capture
// or a restore; dropping the newest state forgets it. Tracks, which change only when the
// disk is written, are deflated at the capture itself.
//
// Blobs live in an eBlobPool, whose store grows to the most the ring ever held, and zlib
// works in streams made once: after the first half minute neither a capture nor the
// deflating after it allocates.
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
#include <cstdint>
#include <memory>
#include <vector>

#include "board/Ula.h"
#include "disk/Udi.h"
#include "snapshot/State.h"

class eVazeze;

namespace xSnapshot
{
class eBlobPool;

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

	// The chunks of a RAM page (a kilobyte: a game's variables and stack change a few
	// of them a second) and of the picture (twelve rows: it changes in bands or whole).
	static constexpr int RAM_BLOCK = 1024;
	static constexpr int PICTURE_BLOCK = 12 * eUla::WIDTH;
	static constexpr int PAGE_BLOCKS = eState::PAGE_SIZE / RAM_BLOCK;
	static constexpr int PICTURE_BLOCKS = eUla::SCREEN_SIZE / PICTURE_BLOCK;

	// Counts an emulated frame; every FRAMES_PER_STATE-th one is captured, the frames
	// between deflate a share of what the last capture found changed.
	void Frame(eVazeze* vazeze);
	// Takes the machine's state now, replacing the oldest when the ring is full, and
	// deflates it at once (Frame leaves that to the frames that follow).
	void Capture(eVazeze* vazeze);
	// Deflates every chunk still waiting.
	void Settle();
	// The chunks of the newest capture still waiting to be deflated.
	int Waiting() const { return int(waiting.size() - next_waiting); }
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
	// A track's blob with what tells it unchanged: the disk's write count, else its sums.
	struct eTrackChunk
	{
		int blob = -1; // -1: no chunk (a track the disk does not have)
		dword size = 0, crc = 0, adler = 0;
		unsigned writes = 0;
	};
	struct eDrive
	{
		bool present = false;
		std::uint64_t disk = 0; // the disk's Serial()
		int cylinders = 0, sides = 0;
		std::vector<eTrackChunk> tracks; // cylinder * sides + side
	};
	struct eSlot
	{
		unsigned serial = 0;
		eRegisters registers;
		eMoment moment;
		int ram[eState::RAM_PAGES][PAGE_BLOCKS]; // blobs; -1 none
		int picture[PICTURE_BLOCKS];
		eDrive drives[DRIVES];
	};
	struct eSpan
	{
		const byte* data;
		size_t size;
	};
	// A blob of the newest capture to be filled from the kept copy.
	struct eWaiting
	{
		int blob;
		eSpan from;
	};
	class eZlib;

	eSlot& Slot(int back);
	const eSlot& Slot(int back) const;
	void Release(eSlot& slot);
	void Release(int& blob);
	void Release(eTrackChunk& chunk);
	// Fills `blobs_of` for `n` blocks of `size` bytes of `live`: the previous capture's blob
	// where the kept copy `kept` holds the same bytes (previous non-null), else a new blob
	// that waits while the block is copied into `kept`.
	void KeepBlocks(const byte* live, byte* kept, size_t size, int n, int* blobs_of, const int* previous);
	void KeepDisks(eVazeze* vazeze, eSlot& slot, const eSlot* previous);
	// Capture but for the deflating of the changed blocks, which wait.
	void Take(eVazeze* vazeze);
	void KeepTrack(eTrackChunk* chunk, const eTrackChunk* previous, bool same_disk, const eUdi::eTrack& track);
	// Deflates the spans into the blob; false (the blob left empty) when zlib failed.
	bool Fill(int blob, eSpan first, eSpan second = {nullptr, 0});
	void PackWaiting(int n);
	bool Unpack(int blob, byte* to, size_t size);
	bool UnpackBlocks(const int* blobs_of, size_t size, int n, byte* to);
	void RestoreDisks(eVazeze* vazeze, const eSlot& slot);

	std::array<eSlot, CAPACITY> slots;
	int head = 0;  // the slot the next capture goes into
	int count = 0;
	int frames = 0;
	unsigned captures = 0;
	std::unique_ptr<eBlobPool> pool;
	std::unique_ptr<eZlib> zlib;
	std::vector<eWaiting> waiting;
	size_t next_waiting = 0;
	eState work; // a state put together for Capture and Restore; its RAM is kept
	std::vector<byte> picture; // the kept picture
	unsigned kept = 0; // the serial of the state whose RAM and picture are kept; 0 none
	std::vector<byte> packed, unpacked;
};
} // namespace xSnapshot
