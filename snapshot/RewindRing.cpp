#include "snapshot/RewindRing.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "disk/WD1793.h"
#include "machine/Rom.h"
#include "machine/Ula.h"
#include "machine/Vazeze.h"
#include "snapshot/Snapshot.h"

namespace xSnapshot
{
namespace
{
constexpr size_t PAGE = eState::PAGE_SIZE;
constexpr size_t LARGEST_CHUNK = std::max<size_t>({PAGE, eUla::SCREEN_SIZE, eUdi::TRACK_STORAGE});
} // namespace

// One deflate and one inflate stream for every chunk, made once; their working memory is
// counted so that the ring can say what it takes.
class eRewindRing::eZlib
{
public:
	eZlib()
	{
		for(z_stream* z : {&packer, &unpacker})
		{
			z->zalloc = Alloc;
			z->zfree = Free;
			z->opaque = this;
		}
		ok = deflateInit(&packer, Z_BEST_SPEED) == Z_OK && inflateInit(&unpacker) == Z_OK;
	}
	~eZlib()
	{
		deflateEnd(&packer);
		inflateEnd(&unpacker);
	}
	eZlib(const eZlib&) = delete;
	eZlib& operator=(const eZlib&) = delete;

	size_t Bound(size_t size) { return deflateBound(&packer, uLong(size)); }
	// Deflates the two spans one after the other into `out`, which holds Bound of their
	// size; the packed size, 0 when it failed.
	size_t Pack(eSpan first, eSpan second, std::vector<byte>& out)
	{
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
			if(deflate(&packer, Z_NO_FLUSH) != Z_OK || packer.avail_in)
				return 0;
		}
		return deflate(&packer, Z_FINISH) == Z_STREAM_END ? size_t(packer.total_out) : 0;
	}
	bool Unpack(const std::vector<byte>& in, byte* to, size_t size)
	{
		if(!ok || inflateReset(&unpacker) != Z_OK)
			return false;
		unpacker.next_in = const_cast<Bytef*>(in.data());
		unpacker.avail_in = uInt(in.size());
		unpacker.next_out = to;
		unpacker.avail_out = uInt(size);
		return inflate(&unpacker, Z_FINISH) == Z_STREAM_END && unpacker.total_out == size;
	}
	size_t Bytes() const { return bytes; }

private:
	static voidpf Alloc(voidpf opaque, uInt items, uInt size)
	{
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

	z_stream packer = {};
	z_stream unpacker = {};
	size_t bytes = 0;
	bool ok = false;
};

eRewindRing::eRewindRing() : zlib(std::make_unique<eZlib>())
{
	packed.resize(zlib->Bound(LARGEST_CHUNK));
	unpacked.resize(LARGEST_CHUNK);
}

eRewindRing::~eRewindRing() = default;

eRewindRing::eSlot& eRewindRing::Slot(int back)
{
	return slots[size_t((head - 1 - back + 2 * CAPACITY) % CAPACITY)];
}

const eRewindRing::eSlot& eRewindRing::Slot(int back) const
{
	return slots[size_t((head - 1 - back + 2 * CAPACITY) % CAPACITY)];
}

void eRewindRing::Frame(eVazeze* vazeze)
{
	if(++frames < FRAMES_PER_STATE)
		return;
	frames = 0;
	Capture(vazeze);
}

int eRewindRing::NewBlob()
{
	if(free_blobs.empty())
	{
		blobs.emplace_back();
		return int(blobs.size() - 1);
	}
	const int b = free_blobs.back();
	free_blobs.pop_back();
	return b;
}

void eRewindRing::Release(eChunk& chunk)
{
	if(chunk.blob >= 0 && --blobs[size_t(chunk.blob)].refs == 0)
		free_blobs.push_back(chunk.blob);
	chunk = eChunk();
}

void eRewindRing::Release(eSlot& slot)
{
	for(eChunk& c : slot.ram)
		Release(c);
	Release(slot.picture);
	for(eDrive& d : slot.drives)
	{
		for(eChunk& c : d.tracks)
			Release(c);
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
} // namespace

void eRewindRing::Keep(eChunk* chunk, const eChunk* previous, eSpan first, eSpan second)
{
	eChunk c;
	c.size = dword(first.size + second.size);
	c.crc = dword(crc32(0, Z_NULL, 0));
	c.adler = dword(adler32(0, Z_NULL, 0));
	Sums(first.data, first.size, &c.crc, &c.adler);
	if(second.size)
		Sums(second.data, second.size, &c.crc, &c.adler);
	if(previous && previous->blob >= 0 && previous->size == c.size && previous->crc == c.crc && previous->adler == c.adler)
	{
		*chunk = *previous;
		++blobs[size_t(chunk->blob)].refs;
		return;
	}
	const size_t n = zlib->Pack(first, second, packed);
	if(!n)
	{
		*chunk = eChunk(); // nothing kept: this part stays as it is on a restore
		return;
	}
	c.blob = NewBlob();
	eBlob& blob = blobs[size_t(c.blob)];
	blob.data.assign(packed.begin(), packed.begin() + std::ptrdiff_t(n));
	blob.refs = 1;
	*chunk = c;
}

void eRewindRing::KeepDisks(eVazeze* vazeze, eSlot& slot, const eSlot* previous)
{
	eWD1793* fdc = vazeze->Device<eWD1793>(DEVICE_WD1793);
	for(int d = 0; d < DRIVES; ++d)
	{
		eDrive& drive = slot.drives[d];
		eUdi* disk = fdc ? fdc->Drive(d)->Disk() : nullptr;
		drive.present = disk != nullptr;
		if(!disk)
			continue;
		drive.cylinders = disk->Cylinders();
		drive.sides = disk->Sides();
		const eDrive* before = previous ? &previous->drives[d] : nullptr;
		if(before && (!before->present || before->cylinders != drive.cylinders || before->sides != drive.sides))
			before = nullptr;
		drive.tracks.resize(size_t(drive.cylinders * drive.sides));
		for(int cyl = 0; cyl < drive.cylinders; ++cyl)
		{
			for(int side = 0; side < drive.sides; ++side)
			{
				const size_t i = size_t(cyl * drive.sides + side);
				const eUdi::eTrack* t = disk->Track(cyl, side);
				if(t && t->Bytes())
					Keep(&drive.tracks[i], before ? &before->tracks[i] : nullptr, {t->Bytes(), size_t(t->Length())},
						{t->Marks(), size_t(t->MarksLength())});
			}
		}
	}
}

void eRewindRing::Capture(eVazeze* vazeze)
{
	if(!work.Capture(vazeze, nullptr))
		return; // no RAM page at C000: nothing a state could describe
	const eMemory* memory = vazeze->Memory();
	if(!work.mode48 && (memory->Page(0) == ROM_128 || vazeze->Device<eRom>(DEVICE_ROM)->Page() == ROM_SERVICE))
		work.rom = memory->Page(0);
	const eSlot* previous = count ? &Slot(0) : nullptr;
	eSlot& slot = slots[size_t(head)];
	Release(slot); // the oldest, when the ring is full
	slot.serial = ++captures;
	slot.registers = work;
	const xZ80::eZ80* cpu = vazeze->CPU();
	slot.halted = cpu->halted;
	slot.memptr = cpu->memptr;
	slot.t = cpu->t;
	slot.ei_at = cpu->ei_at;
	slot.step_hook = cpu->step_hook;
	const eUla* ula = vazeze->Device<eUla>(DEVICE_ULA);
	slot.flash = ula->FlashFrame();
	slot.tape = vazeze->Device<eTape>(DEVICE_TAPE)->Position();
	for(int p = 0; p < eState::RAM_PAGES; ++p)
		Keep(&slot.ram[p], previous ? &previous->ram[p] : nullptr, {memory->PagePtr(RAM_0 + p), PAGE});
	Keep(&slot.picture, previous ? &previous->picture : nullptr, {ula->Screen(), size_t(eUla::SCREEN_SIZE)});
	KeepDisks(vazeze, slot, previous);
	head = (head + 1) % CAPACITY;
	count = std::min(count + 1, CAPACITY);
}

bool eRewindRing::Unpack(const eChunk& chunk, byte* to, size_t size)
{
	return chunk.blob >= 0 && chunk.size == size && zlib->Unpack(blobs[size_t(chunk.blob)].data, to, size);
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
		if(!disk || disk->Cylinders() != drive.cylinders || disk->Sides() != drive.sides)
		{
			disk = new eUdi(drive.cylinders, drive.sides);
			fdd->Insert(disk);
		}
		for(int cyl = 0; cyl < drive.cylinders; ++cyl)
		{
			for(int side = 0; side < drive.sides; ++side)
			{
				const eChunk& chunk = drive.tracks[size_t(cyl * drive.sides + side)];
				eUdi::eTrack* t = disk->Track(cyl, side);
				if(chunk.blob < 0 || !t || !t->Bytes())
					continue;
				const size_t length = size_t(t->Length());
				dword crc = dword(crc32(0, Z_NULL, 0)), adler = dword(adler32(0, Z_NULL, 0));
				Sums(t->Bytes(), length, &crc, &adler);
				Sums(t->Marks(), size_t(t->MarksLength()), &crc, &adler);
				if((crc == chunk.crc && adler == chunk.adler) || !Unpack(chunk, unpacked.data(), length + size_t(t->MarksLength())))
					continue;
				const byte* marks = unpacked.data() + length;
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
	const eSlot& slot = Slot(back);
	static_cast<eRegisters&>(work) = slot.registers;
	for(int p = 0; p < eState::RAM_PAGES; ++p)
	{
		if(!Unpack(slot.ram[p], work.Ram(p), PAGE))
			return false;
	}
	if(!Unpack(slot.picture, unpacked.data(), size_t(eUla::SCREEN_SIZE)))
		return false;
	xSnapshot::Restore(vazeze, work);
	xZ80::eZ80* cpu = vazeze->CPU();
	cpu->halted = slot.halted;
	cpu->memptr = slot.memptr;
	cpu->t = slot.t;
	cpu->ei_at = slot.ei_at;
	eUla* ula = vazeze->Device<eUla>(DEVICE_ULA);
	ula->Picture(unpacked.data());
	ula->FlashFrame(slot.flash);
	vazeze->Device<eTape>(DEVICE_TAPE)->Position(slot.tape); // stops the tape first: the hook goes
	cpu->step_hook = slot.step_hook;
	RestoreDisks(vazeze, slot);
	return true;
}

void eRewindRing::Drop(int newer)
{
	for(int i = 0; i < newer && count > 0; ++i)
	{
		head = (head - 1 + CAPACITY) % CAPACITY;
		Release(slots[size_t(head)]);
		--count;
	}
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
	size_t n = sizeof(*this) + size_t(eState::RAM_PAGES) * PAGE + packed.capacity() + unpacked.capacity() + zlib->Bytes() +
		blobs.capacity() * sizeof(eBlob) + free_blobs.capacity() * sizeof(int);
	for(const eBlob& b : blobs)
		n += b.data.capacity();
	for(const eSlot& s : slots)
	{
		for(const eDrive& d : s.drives)
			n += d.tracks.capacity() * sizeof(eChunk);
	}
	return n;
}
} // namespace xSnapshot
