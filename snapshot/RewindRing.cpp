/*
 * Keeps the machine's recent states in a ring of slots and puts one of them back on request. Frame
 * counts frames and at intervals has Take compare the live RAM and picture with a private copy: an
 * unchanged block shares the previous state's blob, a changed one is copied and gets an empty blob
 * that waits to be packed. The frames in between pack what waits, while disk tracks are packed
 * during the capture itself. The waiting entries point into the private copy, so Settle must run
 * before that copy is overwritten. `kept` is the serial of the state the copy matches, 0 when it
 * matches none, and decides whether the next capture may share blocks. Restore unpacks a state
 * into the copy first and only then touches the machine.
 */
#include "snapshot/RewindRing.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "board/Ula.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "snapshot/BlobPool.h"
#include "snapshot/Snapshot.h"

namespace xSnapshot
{
namespace
{
constexpr size_t PAGE = eState::PAGE_SIZE;
constexpr size_t RAM_BLOCK = eRewindRing::RAM_BLOCK;
constexpr size_t PICTURE_BLOCK = eRewindRing::PICTURE_BLOCK;
constexpr size_t TRACK = eUdi::TRACK_STORAGE;
static_assert(PAGE % RAM_BLOCK == 0 && eUla::SCREEN_SIZE % PICTURE_BLOCK == 0, "pages and the picture are whole blocks");
static_assert(TRACK >= PICTURE_BLOCK && TRACK >= RAM_BLOCK, "the buffers are sized for tracks");

// Raw deflate streams (no header, no Adler-32: the blobs never leave memory), at zlib's
// fastest level, with windows and hash tables no larger than a chunk needs: a RAM block's
// small tables are quicker to reset, and a whole track or picture block fits the other
// stream's window.
constexpr int SMALL_WINDOW_BITS = 10, SMALL_MEM_LEVEL = 3;
// The inflate stream is opened with this window too; a raw stream does not tell its window, and
// the larger one also reads what was packed with the smaller.
constexpr int LARGE_WINDOW_BITS = 13, LARGE_MEM_LEVEL = 6;
static_assert(RAM_BLOCK <= 1u << SMALL_WINDOW_BITS && TRACK <= 1u << LARGE_WINDOW_BITS, "a chunk fits its window");
} // namespace

// Two deflate streams (RAM blocks; picture blocks and tracks) and one inflate stream, made once; their
// working memory is counted so that the ring can say what it takes.
class eRewindRing::eZlib
{
public:
	eZlib()
	{
		// The hooks must be in place before the Init calls below, which already allocate through
		// them.
		for(z_stream* z : {&small, &large, &unpacker})
		{
			z->zalloc = Alloc;
			z->zfree = Free;
			z->opaque = this;
		}
		// The chain stops at the first failure and leaves `ok` false; Pack and Unpack then refuse
		// to work.
		ok = deflateInit2(&small, Z_BEST_SPEED, Z_DEFLATED, -SMALL_WINDOW_BITS, SMALL_MEM_LEVEL, Z_DEFAULT_STRATEGY) == Z_OK &&
			deflateInit2(&large, Z_BEST_SPEED, Z_DEFLATED, -LARGE_WINDOW_BITS, LARGE_MEM_LEVEL, Z_DEFAULT_STRATEGY) == Z_OK &&
			inflateInit2(&unpacker, -LARGE_WINDOW_BITS) == Z_OK;
	}
	// The streams start zeroed, so for one that was not set up the End call only reports an error.
	// Free still subtracts from `bytes` here, which lives until this body is done.
	~eZlib()
	{
		deflateEnd(&small);
		deflateEnd(&large);
		inflateEnd(&unpacker);
	}
	// `opaque` holds this object's address, so a copy's streams would go on counting into the
	// original.
	eZlib(const eZlib&) = delete;
	eZlib& operator=(const eZlib&) = delete;

	// The most a chunk of up to `size` bytes can deflate to.
	size_t Bound(size_t size) { return deflateBound(&large, uLong(size)); }
	// Deflates the two spans one after the other into `out`, which holds Bound of their
	// size; the packed size, 0 when it failed.
	size_t Pack(eSpan first, eSpan second, std::vector<byte>& out)
	{
		// The choice goes by the sum of both spans: exactly RAM_BLOCK bytes still take the small
		// stream, one more takes the large.
		z_stream& packer = first.size + second.size > RAM_BLOCK ? large : small;
		if(!ok || deflateReset(&packer) != Z_OK)
			return 0;
		packer.next_out = out.data();
		packer.avail_out = uInt(out.size());
		for(const eSpan& s : {first, second})
		{
			if(!s.size)
				continue; // deflate makes no progress on nothing and says so
			packer.next_in = const_cast<Bytef*>(s.data);
			packer.avail_in = uInt(s.size);
			// Anything but Z_OK with all input taken means that the output ran out or the stream
			// broke; part of a chunk is of no use, so the result is 0.
			if(deflate(&packer, Z_NO_FLUSH) != Z_OK || packer.avail_in)
				return 0;
		}
		return deflate(&packer, Z_FINISH) == Z_STREAM_END ? size_t(packer.total_out) : 0;
	}
	// Inflates a blob, fed piece by piece, into exactly `size` bytes.
	bool Unpack(const eBlobPool& pool, int blob, byte* to, size_t size)
	{
		if(!ok || inflateReset(&unpacker) != Z_OK)
			return false;
		unpacker.next_out = to;
		unpacker.avail_out = uInt(size);
		int result = Z_OK;
		const bool fed = pool.Read(blob, [&](const byte* piece, size_t n) {
			unpacker.next_in = const_cast<Bytef*>(piece);
			unpacker.avail_in = uInt(n);
			result = inflate(&unpacker, Z_NO_FLUSH);
			return result == Z_OK;
		});
		// A good blob ends with Z_STREAM_END, on which the lambda returns false, so Read must have
		// been stopped (`!fed`). A Read that ran through means the stream was cut short; that is
		// also how an empty blob, left by a failed Pack, is turned down.
		return !fed && result == Z_STREAM_END && unpacker.total_out == size && !unpacker.avail_in;
	}
	size_t Bytes() const { return bytes; }

private:
	static voidpf Alloc(voidpf opaque, uInt items, uInt size)
	{
		// The size is stored just ahead of the memory handed out, because Free is given only the
		// address and must take the same amount off `bytes`.
		const size_t n = size_t(items) * size;
		size_t* block = static_cast<size_t*>(std::malloc(n + sizeof(size_t)));
		if(!block)
			return Z_NULL;
		*block = n;
		static_cast<eZlib*>(opaque)->bytes += n;
		return block + 1;
	}
	static void Free(voidpf opaque, voidpf address)
	{
		if(!address)
			return;
		size_t* block = static_cast<size_t*>(address) - 1;
		static_cast<eZlib*>(opaque)->bytes -= *block;
		std::free(block);
	}

	z_stream small = {};
	z_stream large = {};
	z_stream unpacker = {};
	size_t bytes = 0;
	bool ok = false;
};

eRewindRing::eRewindRing() : pool(std::make_unique<eBlobPool>()), zlib(std::make_unique<eZlib>())
{
	packed.resize(zlib->Bound(TRACK));
	unpacked.resize(TRACK);
	picture.resize(eUla::SCREEN_SIZE);
	// The most blocks one capture can queue; Take empties the queue before it adds, so it does not
	// grow beyond this.
	waiting.reserve(size_t(eState::RAM_PAGES * PAGE_BLOCKS + PICTURE_BLOCKS));
	for(eSlot& slot : slots)
	{
		// -1 stands for no blob, so Take can release a slot that has not been used yet.
		std::fill(&slot.ram[0][0], &slot.ram[0][0] + eState::RAM_PAGES * PAGE_BLOCKS, -1);
		std::fill(std::begin(slot.picture), std::end(slot.picture), -1);
	}
}

eRewindRing::~eRewindRing() = default;

eRewindRing::eSlot& eRewindRing::Slot(int back)
{
	// `head` is the slot written next, so the newest state (back 0) lies just before it. With head
	// 0 and back 0 this gives CAPACITY - 1; the added multiple of CAPACITY keeps the left side of
	// % from going negative.
	return slots[size_t((head - 1 - back + 2 * CAPACITY) % CAPACITY)];
}

const eRewindRing::eSlot& eRewindRing::Slot(int back) const
{
	return slots[size_t((head - 1 - back + 2 * CAPACITY) % CAPACITY)];
}

void eRewindRing::Frame(eVazeze* vazeze)
{
	if(++frames < FRAMES_PER_STATE)
	{
		// An even share of what waits over the frames left before the next capture.
		const int left = Waiting(), frames_left = FRAMES_PER_STATE - frames;
		// Rounded up so that nothing is left at the next capture: 10 blocks over 4 frames go as 3,
		// 3, 2, 2. The divisor is at least 1, since `frames` is below FRAMES_PER_STATE here.
		if(left)
			PackWaiting((left + frames_left - 1) / frames_left);
		return;
	}
	frames = 0;
	Take(vazeze);
}

void eRewindRing::Release(int& blob)
{
	if(blob >= 0)
		pool->Release(blob);
	// Resetting the caller's number makes a second release harmless; otherwise it would drop a
	// reference that another state holds.
	blob = -1;
}

void eRewindRing::Release(eTrackChunk& chunk)
{
	Release(chunk.blob);
	chunk = eTrackChunk();
}

void eRewindRing::Release(eSlot& slot)
{
	for(auto& page : slot.ram)
	{
		for(int& b : page)
			Release(b);
	}
	for(int& b : slot.picture)
		Release(b);
	for(eDrive& d : slot.drives)
	{
		for(eTrackChunk& c : d.tracks)
			Release(c);
		// clear() keeps the vector's capacity, and the resize in KeepDisks then starts every track
		// from an empty chunk.
		d.tracks.clear();
		d.present = false;
	}
	slot.serial = 0;
}

namespace
{
void Sums(const byte* data, size_t size, dword* crc, dword* adler)
{
	*crc = dword(crc32(*crc, data, uInt(size)));
	*adler = dword(adler32(*adler, data, uInt(size)));
}

// Both checksums run over the bytes and then the marks, in the order in which KeepTrack packs
// them, so together with the size they stand for the whole track.
void SumsOf(const eUdi::eTrack& t, dword* crc, dword* adler)
{
	*crc = dword(crc32(0, Z_NULL, 0));
	*adler = dword(adler32(0, Z_NULL, 0));
	Sums(t.Bytes(), size_t(t.Length()), crc, adler);
	Sums(t.Marks(), size_t(t.MarksLength()), crc, adler);
}
} // namespace

// Packs into the shared buffer `packed` and stores the result. When packing fails the blob is
// given no bytes, and a later Unpack of it fails.
bool eRewindRing::Fill(int blob, eSpan first, eSpan second)
{
	const size_t n = zlib->Pack(first, second, packed);
	pool->Fill(blob, packed.data(), n);
	return n != 0;
}

// Packs up to `n` waiting blocks, oldest first. `next_waiting` moves through the queue without
// erasing, and the queue is reset once its end is reached.
void eRewindRing::PackWaiting(int n)
{
	for(; n > 0 && next_waiting < waiting.size(); --n, ++next_waiting)
	{
		const eWaiting& w = waiting[next_waiting];
		if(!Fill(w.blob, w.from))
			kept = 0; // the blob stays empty: the next capture must not share it
	}
	if(next_waiting == waiting.size())
	{
		waiting.clear();
		next_waiting = 0;
	}
}

void eRewindRing::Settle()
{
	PackWaiting(Waiting());
}

// Gives each of `n` blocks a blob. Without `previous` every block counts as changed, even one
// equal to the copy. Each number written to `blobs_of` carries its own reference, which the slot's
// Release gives back.
void eRewindRing::KeepBlocks(const byte* live, byte* copy, size_t size, int n, int* blobs_of, const int* previous)
{
	for(int i = 0; i < n; ++i, live += size, copy += size)
	{
		if(previous && std::memcmp(live, copy, size) == 0)
		{
			blobs_of[i] = previous[i];
			pool->Hold(previous[i]);
			continue;
		}
		std::memcpy(copy, live, size);
		blobs_of[i] = pool->Make();
		// Only the span is queued, not the bytes: `copy` must stay as it is until PackWaiting has
		// read it.
		waiting.push_back({blobs_of[i], {copy, size}});
	}
}

void eRewindRing::KeepTrack(eTrackChunk* chunk, const eTrackChunk* previous, bool same_disk, const eUdi::eTrack& t)
{
	const bool had = previous && previous->blob >= 0;
	// The cheap test: the same disk with the same write count needs no checksums. A count from
	// another disk says nothing, hence `same_disk`.
	if(had && same_disk && previous->writes == t.Writes())
	{
		*chunk = *previous;
		pool->Hold(chunk->blob);
		return;
	}
	eTrackChunk c;
	c.size = dword(t.Length() + t.MarksLength());
	c.writes = t.Writes();
	SumsOf(t, &c.crc, &c.adler);
	if(had && previous->size == c.size && previous->crc == c.crc && previous->adler == c.adler)
	{
		c.blob = previous->blob; // written back as it was (a restore does that)
		// The chunk keeps the new write count with the old blob, so the next capture can pass the
		// cheap test again.
		pool->Hold(c.blob);
	}
	else
	{
		c.blob = pool->Make();
		// Packed at once and not queued, because these spans are the disk's own memory, which the
		// running machine may change.
		if(!Fill(c.blob, {t.Bytes(), size_t(t.Length())}, {t.Marks(), size_t(t.MarksLength())}))
		{
			pool->Release(c.blob);
			*chunk = eTrackChunk(); // nothing kept: this track stays as it is on a restore
			return;
		}
	}
	*chunk = c;
}

void eRewindRing::KeepDisks(eVazeze* vazeze, eSlot& slot, const eSlot* previous)
{
	eWD1793* fdc = vazeze->Device<eWD1793>(DEVICE_WD1793);
	for(int d = 0; d < DRIVES; ++d)
	{
		eDrive& drive = slot.drives[d];
		const eUdi* disk = fdc ? fdc->Drive(d)->Disk() : nullptr;
		drive.present = disk != nullptr;
		if(!disk)
			continue;
		drive.disk = disk->Serial();
		drive.cylinders = disk->Cylinders();
		drive.sides = disk->Sides();
		const eDrive* before = previous ? &previous->drives[d] : nullptr;
		// With another geometry the same index would mean another track, so nothing is compared.
		// Another disk of equal geometry is still compared, by checksums.
		if(before && (!before->present || before->cylinders != drive.cylinders || before->sides != drive.sides))
			before = nullptr;
		const bool same_disk = before && before->disk == drive.disk;
		drive.tracks.resize(size_t(drive.cylinders * drive.sides));
		for(int cyl = 0; cyl < drive.cylinders; ++cyl)
		{
			for(int side = 0; side < drive.sides; ++side)
			{
				// Tracks lie cylinder by cylinder: with two sides, cylinder 3 side 1 is entry 7.
				// RestoreDisks uses the same order.
				const size_t i = size_t(cyl * drive.sides + side);
				const eUdi::eTrack* t = disk->Track(cyl, side);
				if(t && t->Bytes())
					KeepTrack(&drive.tracks[i], before ? &before->tracks[i] : nullptr, same_disk, *t);
			}
		}
	}
}

void eRewindRing::Capture(eVazeze* vazeze)
{
	Take(vazeze);
	Settle();
}

void eRewindRing::Take(eVazeze* vazeze)
{
	// KeepBlocks is about to overwrite the copy that waiting entries point into. A packing failure
	// here also clears `kept` before it is read below.
	Settle();
	eMoment moment;
	if(!work.CaptureMoment(vazeze, &moment, nullptr))
		return; // no RAM page at C000: nothing a state could describe
	const eMemory* memory = vazeze->Memory();
	const eSlot* previous = count ? &Slot(0) : nullptr;
	const eSlot* same = previous && previous->serial == kept ? previous : nullptr; // what the copy holds
	eSlot& slot = slots[size_t(head)];
	Release(slot); // the oldest, when the ring is full
	// Counted up before use, so a captured state's serial starts at 1 and 0 can mean none.
	slot.serial = ++captures;
	// The state's RAM is the copy: compared block by block, copied where it differs.
	for(int p = 0; p < eState::RAM_PAGES; ++p)
		KeepBlocks(memory->PagePtr(RAM_0 + p), work.Ram(p), RAM_BLOCK, PAGE_BLOCKS, slot.ram[p], same ? same->ram[p] : nullptr);
	const eUla* ula = vazeze->Device<eUla>(DEVICE_ULA);
	KeepBlocks(ula->Screen(), picture.data(), PICTURE_BLOCK, PICTURE_BLOCKS, slot.picture, same ? same->picture : nullptr);
	kept = slot.serial;
	slot.registers = work;
	slot.moment = moment;
	// Takes `previous` and not `same`: tracks are judged by write counts and checksums, not by the
	// copy, so they can be shared even when the blocks cannot.
	KeepDisks(vazeze, slot, previous);
	head = (head + 1) % CAPACITY;
	count = std::min(count + 1, CAPACITY);
}

bool eRewindRing::Unpack(int blob, byte* to, size_t size)
{
	return blob >= 0 && zlib->Unpack(*pool, blob, to, size);
}

bool eRewindRing::UnpackBlocks(const int* blobs_of, size_t size, int n, byte* to)
{
	for(int i = 0; i < n; ++i, to += size)
	{
		if(!Unpack(blobs_of[i], to, size))
			return false;
	}
	return true;
}

void eRewindRing::RestoreDisks(eVazeze* vazeze, const eSlot& slot)
{
	eWD1793* fdc = vazeze->Device<eWD1793>(DEVICE_WD1793);
	for(int d = 0; d < DRIVES && fdc; ++d)
	{
		const eDrive& drive = slot.drives[d];
		if(!drive.present)
			continue;
		eFdd* fdd = fdc->Drive(d);
		eUdi* disk = fdd->Disk();
		// A missing disk or one of another shape is replaced by a new one of the recorded shape,
		// which the loop below then fills. A drive that was empty at the capture is left as it is.
		if(!disk || disk->Cylinders() != drive.cylinders || disk->Sides() != drive.sides)
		{
			disk = new eUdi(drive.cylinders, drive.sides);
			fdd->Insert(disk);
		}
		const bool same_disk = disk->Serial() == drive.disk;
		for(int cyl = 0; cyl < drive.cylinders; ++cyl)
		{
			for(int side = 0; side < drive.sides; ++side)
			{
				const eTrackChunk& chunk = drive.tracks[size_t(cyl * drive.sides + side)];
				eUdi::eTrack* t = disk->Track(cyl, side);
				if(chunk.blob < 0 || !t || !t->Bytes() || (same_disk && t->Writes() == chunk.writes))
					continue;
				const size_t length = size_t(t->Length()), size = length + size_t(t->MarksLength());
				dword crc, adler;
				SumsOf(*t, &crc, &adler);
				// A track that already has the recorded content is not rewritten, and one whose
				// size differs or whose blob does not unpack keeps what it has.
				if((crc == chunk.crc && adler == chunk.adler) || chunk.size != size || !Unpack(chunk.blob, unpacked.data(), size))
					continue;
				const byte* marks = unpacked.data() + length;
				// The marks follow the bytes, one bit per byte, lowest bit first: position 13 is
				// bit 5 of marks[1].
				for(size_t pos = 0; pos < length; ++pos)
					t->Write(int(pos), unpacked[pos], (marks[pos >> 3] >> (pos & 7)) & 1);
				t->Update();
			}
		}
	}
}

bool eRewindRing::Restore(eVazeze* vazeze, int back)
{
	if(back < 0 || back >= count)
		return false;
	Settle();
	const eSlot& slot = Slot(back);
	static_cast<eRegisters&>(work) = slot.registers;
	// It stays 0 if a block below fails to unpack, so the next capture shares nothing with a
	// half-written copy. The machine has not been touched by then.
	kept = 0; // the copy is being overwritten
	for(int p = 0; p < eState::RAM_PAGES; ++p)
	{
		if(!UnpackBlocks(slot.ram[p], RAM_BLOCK, PAGE_BLOCKS, work.Ram(p)))
			return false;
	}
	if(!UnpackBlocks(slot.picture, PICTURE_BLOCK, PICTURE_BLOCKS, picture.data()))
		return false;
	// The copy now equals this state. After Restore(vazeze, 3) and Drop(3) the state is the
	// newest, its serial matches `kept`, and the next capture stores only the blocks that changed
	// since.
	kept = slot.serial;
	xSnapshot::Restore(vazeze, work);
	slot.moment.Apply(vazeze);
	vazeze->Device<eUla>(DEVICE_ULA)->Picture(picture.data());
	RestoreDisks(vazeze, slot);
	return true;
}

// Takes away the `newer` newest states, or all of them when there are fewer, by stepping `head`
// back so that the next capture reuses their slots.
void eRewindRing::Drop(int newer)
{
	if(newer > 0)
	{
		// What waits belongs to the newest state, which goes.
		waiting.clear();
		// The queue goes before the slots do: its entries name blobs that Release may free and the
		// pool may hand out again.
		next_waiting = 0;
	}
	for(int i = 0; i < newer && count > 0; ++i)
	{
		head = (head - 1 + CAPACITY) % CAPACITY;
		Release(slots[size_t(head)]);
		--count;
	}
	// The next capture comes a full interval after the drop, even when nothing was dropped.
	frames = 0;
}

void eRewindRing::Clear()
{
	Drop(count);
}

unsigned eRewindRing::Serial(int back) const
{
	return back >= 0 && back < count ? Slot(back).serial : 0;
}

size_t eRewindRing::MemoryBytes() const
{
	// Capacities are counted, not sizes, since a cleared vector keeps its memory. The private
	// copy's RAM pages are added on their own.
	size_t n = sizeof(*this) + size_t(eState::RAM_PAGES) * PAGE + picture.capacity() + packed.capacity() +
		unpacked.capacity() + zlib->Bytes() + waiting.capacity() * sizeof(eWaiting) + pool->MemoryBytes();
	for(const eSlot& s : slots)
	{
		for(const eDrive& d : s.drives)
			n += d.tracks.capacity() * sizeof(eTrackChunk);
	}
	return n;
}
} // namespace xSnapshot
