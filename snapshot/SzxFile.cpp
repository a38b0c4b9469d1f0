/*
 * Converts between SZX bytes, an eSzx and the running machine. Parsing walks the chunks in file
 * order, fills the eSzx directly and keeps in an eReading what can be judged only after the last
 * chunk, such as the paging. A failed parse may leave the eSzx half filled, so it must not be
 * applied then. Saving first captures the machine into an eSzx, then encodes that chunk by chunk.
 * Both directions share the offsets and flag bits, so changing one alters reading and writing
 * alike.
 */
#include "snapshot/SzxFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <span>

#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "snapshot/Bytes.h"
#include "sound/Ay.h"
#include "z80/Z80.h"

namespace xSnapshot
{
namespace
{
constexpr size_t PAGE = eState::PAGE_SIZE;
constexpr size_t HEADER = 8;
constexpr size_t CHUNK_HEADER = 8;
constexpr byte MAJOR = 1, MINOR = 4;
constexpr byte MACHINE_16K = 0, MACHINE_48K = 1, MACHINE_PENTAGON = 7, MACHINE_48K_NTSC = 15;
constexpr word RAMP_COMPRESSED = 1;
constexpr byte Z80R_EI_LAST = 0x01, Z80R_HALTED = 0x02;
constexpr size_t Z80R_SIZE = 37, SPCR_SIZE = 8, AY_SIZE = 18, KEYB_SIZE = 5, CRTR_NAME = 32, CRTR_SIZE = 36;
// Written into each file and compared on reading: after a change here, the TR-DOS flag in files
// saved under the old name would be ignored.
constexpr char CREATOR[] = "Zorvexa";
constexpr byte PRIVATE_TRDOS = 0x01; // our creator data: TR-DOS was paged in
constexpr byte KEYB_JOYSTICK_KEMPSTON = 0;
// The joysticks: the Kempston interface on port 1F is always there and plays player 1.
constexpr size_t JOY_SIZE = 6;
constexpr byte JOY_KEMPSTON_PRESENT = 0x01, JOY_KEMPSTON = 0, JOY_DISABLED = 8;

bool IsId(const byte* p, const char* id)
{
	// Compares exactly four bytes, zeros included, so ids padded with zeros work; the caller makes
	// sure four bytes are there.
	return std::memcmp(p, id, 4) == 0;
}

// The machines whose memory this one holds: 48K-type and 128K-type ones with up to eight pages.
enum eKind
{
	KIND_48K,
	KIND_128K,
	KIND_NONE
};
eKind KindOf(byte machine)
{
	switch(machine)
	{
	case MACHINE_16K:
	case MACHINE_48K:
	case MACHINE_48K_NTSC: return KIND_48K;
	case 2: // 128
	case 3: // +2
	case 4: // +2A/+2B
	case 5: // +3
	case 6: // +3e
	case MACHINE_PENTAGON:
	case 16: return KIND_128K; // 128Ke
	default: return KIND_NONE;
	}
}

struct eWord
{
	size_t offset;
	word eState::*reg;
};
// Byte offsets in the Z80R chunk; ReadZ80r and Z80rChunk both go through this table.
constexpr eWord z80r_words[] = {
	{0, &eState::af},
	{2, &eState::bc},
	{4, &eState::de},
	{6, &eState::hl},
	{8, &eState::alt_af},
	{10, &eState::alt_bc},
	{12, &eState::alt_de},
	{14, &eState::alt_hl},
	{16, &eState::ix},
	{18, &eState::iy},
	{20, &eState::sp},
	{22, &eState::pc},
};
constexpr size_t Z80R_I = 24, Z80R_R = 25, Z80R_IFF1 = 26, Z80R_IFF2 = 27, Z80R_IM = 28, Z80R_CYCLES = 29,
				 Z80R_FLAGS = 34, Z80R_MEMPTR = 35;

// What the chunks said, checked once all of them are read.
struct eReading
{
	eKind kind = KIND_NONE;
	bool z80r = false;
	bool ours = false; // written by this program: its creator data may be read
	byte private_flags = 0;
	byte port_7ffd = 0;
};

// A chunk's fields are read up to its length; the ones after it are taken as 0.
std::vector<byte> Padded(const byte* d, size_t n, size_t size)
{
	// Longer chunks are cut to `size` as well, so the result can be indexed up to `size` whatever
	// the file's length field said.
	std::vector<byte> padded(d, d + std::min(n, size));
	padded.resize(size, 0);
	return padded;
}

bool ReadZ80r(const byte* chunk, size_t n, eSzx* szx, eLoadError* why)
{
	// The interrupt mode at offset 28 is the last field a file must bring, so 29 bytes are enough;
	// cycles, flags and MEMPTR then read as 0.
	if(n <= Z80R_IM)
		return Fail(why, "the SZX register chunk has %zu bytes, not %zu", n, Z80R_SIZE);
	const std::vector<byte> padded = Padded(chunk, n, Z80R_SIZE);
	const byte* d = padded.data();
	eState& s = szx->state;
	for(const eWord& w : z80r_words)
		s.*w.reg = Word(d + w.offset);
	s.i = d[Z80R_I];
	s.r_low = d[Z80R_R];
	// Bit 7 of R is kept apart from the counting low bits. For R = C5, r_low is C5 and r_hi is 80;
	// Z80rChunk joins 45 and 80 into C5 again.
	s.r_hi = d[Z80R_R] & 0x80;
	s.iff1 = d[Z80R_IFF1] ? 1 : 0;
	s.iff2 = d[Z80R_IFF2] ? 1 : 0;
	if(d[Z80R_IM] > 2)
		return Fail(why, "the SZX register chunk gives interrupt mode %d", d[Z80R_IM]);
	s.im = d[Z80R_IM];
	// The remainder keeps the T-state inside one frame, whatever 32-bit value the file holds.
	szx->frame_tact = int(Dword(d + Z80R_CYCLES) % eVazeze::FRAME_TACTS);
	szx->halted = d[Z80R_FLAGS] & Z80R_HALTED;
	// A halt overrides the EI flag, since a halted processor's last instruction was not EI;
	// Z80rChunk applies the same rule.
	szx->ei_last = !szx->halted && (d[Z80R_FLAGS] & Z80R_EI_LAST);
	szx->memptr = Word(d + Z80R_MEMPTR);
	return true;
}

bool ReadRamp(const byte* d, size_t n, eSzx* szx, eLoadError* why)
{
	if(n < 3)
		return Fail(why, "an SZX memory chunk of %zu bytes has no page header", n);
	const int page = d[2];
	if(page >= eState::RAM_PAGES)
		return Fail(why, "the SZX file holds RAM page %d; this machine has pages 0-7", page);
	// This already marks the page as loaded, before its data is checked; a failure below refuses
	// the whole file. A page that comes twice keeps the later data.
	byte* to = szx->state.Ram(page);
	if(!(Word(d) & RAMP_COMPRESSED))
	{
		if(n - 3 != PAGE)
			return Fail(why, "the uncompressed SZX RAM page %d has %zu bytes, not 16384", page, n - 3);
		std::memcpy(to, d + 3, PAGE);
		return true;
	}
	// zlib takes the room in `unpacked` and returns the bytes produced there. Data that unpacks to
	// more than a page makes uncompress fail; data that gives less is caught by the size test.
	uLongf unpacked = PAGE;
	if(uncompress(to, &unpacked, d + 3, uLong(n - 3)) != Z_OK || unpacked != PAGE)
		return Fail(why, "the compressed SZX RAM page %d does not unpack to 16384 bytes", page);
	return true;
}

bool ReadChunk(const byte* id, const byte* d, size_t n, eSzx* szx, eReading* r, eLoadError* why)
{
	if(IsId(id, "Z80R"))
	{
		r->z80r = true;
		return ReadZ80r(d, n, szx, why);
	}
	if(IsId(id, "SPCR"))
	{
		const std::vector<byte> spcr = Padded(d, n, SPCR_SIZE);
		szx->state.border = spcr[0] & 7;
		// Kept aside because whether this value is used depends on the machine kind, which
		// SetPaging looks at.
		r->port_7ffd = spcr[1];
		return true;
	}
	if(IsId(id, "RAMP"))
		return ReadRamp(d, n, szx, why);
	if(IsId(id, "AY\0\0"))
	{
		const std::vector<byte> ay = Padded(d, n, AY_SIZE);
		szx->has_ay = true;
		szx->ay_selected = ay[1] & 0x0F;
		std::memcpy(szx->ay, ay.data() + 2, sizeof(szx->ay));
		return true;
	}
	if(IsId(id, "CRTR") && n >= CRTR_NAME)
	{
		// The bounded compare also copes with a name that fills all 32 bytes without a closing
		// zero.
		r->ours = std::strncmp(reinterpret_cast<const char*>(d), CREATOR, CRTR_NAME) == 0;
		// The private byte sits at offset 36, so the chunk needs at least 37 bytes; in a file by
		// another creator it is ignored.
		r->private_flags = r->ours && n > CRTR_SIZE ? d[CRTR_SIZE] : 0;
	}
	return true; // any other chunk is not this machine's, or not needed
}

// The state's paging from the SPCR chunk, once the machine's kind is known.
void SetPaging(const eReading& r, eState* s)
{
	s->pc_on_stack = false;
	if(r.kind == KIND_48K)
	{
		// The port value is dropped here: Apply gives such a state the locked 48K paging instead.
		s->write_7ffd = false;
		s->rom = r.private_flags & PRIVATE_TRDOS ? ROM_TRDOS : ROM_48;
		return;
	}
	s->write_7ffd = true;
	s->port_7ffd = r.port_7ffd;
	// The TR-DOS flag wins over bit 4. Without it, a port value of 17 hex selects ROM_48 and 07
	// selects ROM_128.
	s->rom = r.private_flags & PRIVATE_TRDOS ? ROM_TRDOS : (r.port_7ffd & 0x10) ? ROM_48 : ROM_128;
}

void PutChunk(std::vector<byte>& out, const char* id, const std::vector<byte>& data)
{
	out.insert(out.end(), id, id + 4);
	PutDword(out, dword(data.size()));
	out.insert(out.end(), data.begin(), data.end());
}

std::vector<byte> Z80rChunk(const eSzx& szx)
{
	const eState& s = szx.state;
	std::vector<byte> d(Z80R_SIZE);
	for(const eWord& w : z80r_words)
		PutWord(d.data() + w.offset, s.*w.reg);
	d[Z80R_I] = s.i;
	d[Z80R_R] = byte((s.r_low & 0x7F) | (s.r_hi & 0x80));
	d[Z80R_IFF1] = s.iff1;
	d[Z80R_IFF2] = s.iff2;
	d[Z80R_IM] = s.im;
	// Stored lowest byte first: 70000 is 11170 hex and becomes 70 11 01 00.
	for(int i = 0; i < 4; ++i)
		d[Z80R_CYCLES + i] = byte(dword(szx.frame_tact) >> 8 * i);
	d[Z80R_FLAGS] = byte((szx.halted ? Z80R_HALTED : 0) | (szx.ei_last && !szx.halted ? Z80R_EI_LAST : 0));
	PutWord(d.data() + Z80R_MEMPTR, szx.memptr);
	return d;
}

std::vector<byte> RampChunk(const eState& s, int page)
{
	// Starts as the worst-case size, for which the buffer is made, and becomes the real packed
	// size after compress2; the final resize cuts the unused tail.
	uLongf packed = compressBound(PAGE);
	std::vector<byte> d(3 + packed);
	PutWord(d.data(), RAMP_COMPRESSED);
	d[2] = byte(page);
	if(compress2(d.data() + 3, &packed, s.Ram(page), PAGE, Z_BEST_COMPRESSION) != Z_OK)
	{
		// Cannot happen with a buffer of compressBound's size; kept raw all the same.
		d.assign(3 + PAGE, 0);
		d[2] = byte(page);
		std::memcpy(d.data() + 3, s.Ram(page), PAGE);
		return d;
	}
	d.resize(3 + packed);
	return d;
}
} // namespace

bool ParseSzx(const byte* data, size_t size, eSzx* szx, eLoadError* why)
{
	// The size test comes first, so the id and the version and machine bytes are read only when
	// all 8 header bytes exist.
	if(size < HEADER || !IsId(data, "ZXST"))
		return Fail(why, "not an SZX file (no ZXST at its start)");
	if(data[4] != MAJOR)
		return Fail(why, "SZX version %d.%d is not known (only 1.x)", data[4], data[5]);
	eReading r;
	r.kind = KindOf(data[6]);
	if(r.kind == KIND_NONE)
		return Fail(why, "the SZX file is of machine %d, whose memory or paging this one does not have", data[6]);
	for(size_t at = HEADER; at < size;)
	{
		if(size - at < CHUNK_HEADER)
			return Fail(why, "the SZX file ends inside a chunk header at offset %zu", at);
		const byte* id = data + at;
		const dword length = Dword(data + at + 4);
		at += CHUNK_HEADER;
		// Comparing with the bytes left, rather than adding `length` to `at`, cannot overflow,
		// even with a length of FFFFFFFF.
		if(length > size - at)
			return Fail(why, "the SZX chunk %.4s at offset %zu runs past the end of the file", reinterpret_cast<const char*>(id), at - CHUNK_HEADER);
		if(!ReadChunk(id, data + at, length, szx, &r, why))
			return false;
		at += length;
	}
	if(!r.z80r)
		return Fail(why, "the SZX file has no register chunk (Z80R)");
	// Done after the loop because the creator and SPCR chunks may come in either order. RAM pages
	// the file lacks are not an error and stay unloaded.
	SetPaging(r, &szx->state);
	return true;
}

bool CaptureSzx(eVazeze* vazeze, eSzx* szx, eLoadError* why)
{
	eState& s = szx->state;
	if(!s.Capture(vazeze, why))
		return false;
	const xZ80::eZ80* cpu = vazeze->CPU();
	const eMemory* memory = vazeze->Memory();
	szx->memptr = cpu->memptr;
	szx->halted = cpu->halted;
	// The EI marker equals the current T-state only directly after an EI, when an interrupt must
	// still wait.
	szx->ei_last = cpu->ei_at == cpu->t;
	szx->frame_tact = cpu->t;
	const bool trdos = vazeze->Device<eRom>(DEVICE_ROM)->Page() == ROM_TRDOS;
	if(!s.mode48)
	{
		// Bit 4 names the BASIC ROM that is in, as in a 128K SNA.
		const bool editor = memory->Page(0) == ROM_128;
		// Capture left bit 4 clear and cannot name the editor ROM, so both are settled here. With
		// TR-DOS in, bit 4 is set, as 48K BASIC is the ROM beneath it.
		s.port_7ffd = byte((s.port_7ffd & ~0x10) | (editor ? 0 : 0x10));
		s.rom = editor ? ROM_128 : trdos ? ROM_TRDOS : ROM_48;
	}
	const eAY* ay = vazeze->Device<eAY>(DEVICE_AY);
	szx->has_ay = true;
	szx->ay_selected = ay->Selected() & 0x0F;
	for(int r = 0; r < 16; ++r)
		szx->ay[r] = ay->Register(r);
	return true;
}

std::vector<byte> WriteSzx(const eSzx& szx)
{
	const eState& s = szx.state;
	// Taken from write_7ffd, which parsed and captured states both set, whereas mode48 is set only
	// by a capture.
	const bool mode48 = !s.write_7ffd;
	std::vector<byte> out = {'Z', 'X', 'S', 'T', MAJOR, MINOR, mode48 ? MACHINE_48K : MACHINE_PENTAGON, 0};

	// One byte longer than the standard fields, to hold the private flag that ReadChunk looks for.
	std::vector<byte> crtr(CRTR_SIZE + 1, 0);
	// The copy includes the closing zero, which ReadChunk's compare needs to match the name.
	std::memcpy(crtr.data(), CREATOR, sizeof(CREATOR));
	PutWord(crtr.data() + CRTR_NAME, 1);
	crtr[CRTR_SIZE] = s.rom == ROM_TRDOS ? PRIVATE_TRDOS : 0;
	PutChunk(out, "CRTR", crtr);
	PutChunk(out, "Z80R", Z80rChunk(szx));

	std::vector<byte> spcr(SPCR_SIZE, 0);
	spcr[0] = s.border & 7;
	spcr[1] = mode48 ? 0 : s.port_7ffd;
	spcr[3] = s.border;
	PutChunk(out, "SPCR", spcr);

	static constexpr int PAGES_48K[] = {5, 2, 0};
	static constexpr int PAGES_128K[] = {0, 1, 2, 3, 4, 5, 6, 7};
	// The two arrays differ in length and so in type; spans give the conditional one common type.
	for(int page : mode48 ? std::span<const int>(PAGES_48K) : std::span<const int>(PAGES_128K))
		PutChunk(out, "RAMP", RampChunk(s, page));

	if(szx.has_ay)
	{
		std::vector<byte> ay(AY_SIZE, 0);
		ay[1] = szx.ay_selected;
		std::memcpy(ay.data() + 2, szx.ay, sizeof(szx.ay));
		PutChunk(out, "AY\0\0", ay);
	}
	std::vector<byte> keyb(KEYB_SIZE, 0);
	keyb[4] = KEYB_JOYSTICK_KEMPSTON;
	PutChunk(out, "KEYB", keyb);
	std::vector<byte> joy(JOY_SIZE, 0);
	joy[0] = JOY_KEMPSTON_PRESENT;
	joy[4] = JOY_KEMPSTON;
	joy[5] = JOY_DISABLED;
	PutChunk(out, "JOY\0", joy);
	return out;
}

void ApplySzx(eVazeze* vazeze, const eSzx& szx)
{
	xZ80::eZ80* cpu = vazeze->CPU();
	vazeze->Reset();
	// Set before the frame starts and before Apply, because the port writes there and below are
	// stamped with this T-state.
	cpu->t = szx.frame_tact;
	vazeze->Devices().FrameStart();
	szx.state.Apply(vazeze);
	cpu->memptr = szx.memptr;
	cpu->halted = szx.halted;
	// Has to follow Apply, which sets the marker to -1 to say that no EI is pending.
	if(szx.ei_last)
		cpu->ei_at = cpu->t;
	if(szx.has_ay)
	{
		eDevices& devices = vazeze->Devices();
		// Each value needs its register selected first. Writing register 13 restarts the envelope,
		// so it begins its ramp anew rather than where it was saved.
		for(int r = 0; r < 16; ++r)
		{
			devices.Out(0xFFFD, byte(r), cpu->t);
			devices.Out(0xBFFD, szx.ay[r], cpu->t);
		}
		// The loop leaves register 15 selected, so the program's own selection is put back last.
		devices.Out(0xFFFD, szx.ay_selected, cpu->t);
	}
	vazeze->CloseFrame();
}
} // namespace xSnapshot
