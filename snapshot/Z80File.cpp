/*
 * Fills an eState from the bytes of a Z80 file. ParseZ80 reads the header's registers, then the PC
 * stored there selects ParseVersion1, for one image of three pages, or ParseVersion2, for an added
 * header and a chain of page blocks. Both branches set pc, port_7ffd and rom, which ReadRegisters
 * leaves to them. A refusal can leave the state partly filled, so use it only after a true result.
 */
#include "snapshot/Z80File.h"

#include <cstring>

#include "snapshot/Bytes.h"
#include "snapshot/Unpack.h"

namespace xSnapshot
{
namespace
{
constexpr size_t PAGE = eState::PAGE_SIZE;
constexpr size_t HEADER = 30;
constexpr size_t V1_IMAGE = 3 * PAGE;
constexpr int V1_PAGES[] = {5, 2, 0}; // 4000, 8000, C000
constexpr size_t EXTRA_LENGTH_AT = 30; // versions 2 and 3
constexpr size_t EXTRA_AT = 32;
constexpr size_t EXTRA_USED = 4; // PC, hardware mode, port 7FFD
constexpr size_t BLOCK_HEADER = 3;
constexpr word RAW_BLOCK = 0xFFFF;
constexpr int FIRST_128K_MODE = 3;
constexpr byte PORT_7FFD_48K = 0x30; // RAM 0 at C000, normal screen, 48K ROM bit, locked
constexpr byte V1_END[] = {0x00, 0xED, 0xED, 0x00}; // closes a compressed version 1 image

struct eField
{
	size_t offset;
	word eState::*reg;
};
// AF and its alternate are absent because the file puts A before F; ReadRegisters joins those
// bytes itself.
constexpr eField words[] = {
	{2, &eState::bc},
	{4, &eState::hl},
	{8, &eState::sp},
	{13, &eState::de},
	{15, &eState::alt_bc},
	{17, &eState::alt_de},
	{19, &eState::alt_hl},
	{23, &eState::iy},
	{25, &eState::ix},
};
constexpr size_t A_AT = 0, F_AT = 1, PC_AT = 6, I_AT = 10, R_AT = 11, FLAGS_AT = 12;
constexpr size_t ALT_A_AT = 21, ALT_F_AT = 22, IFF1_AT = 27, IFF2_AT = 28, IM_AT = 29;

// The RAM page a block's page number stands for, or -1 when the machine has none there.
int RamPage(int number, bool mode48)
{
	// The same number can mean different pages: 4 is RAM 1 here but RAM 2 in 48K mode, while 8 is
	// RAM 5 in both.
	if(!mode48)
		return number >= 3 && number <= 10 ? number - 3 : -1;
	switch(number)
	{
	case 4: return 2;
	case 5: return 0;
	case 8: return 5;
	default: return -1;
	}
}

void ReadRegisters(const byte* d, byte flags, eState* s)
{
	for(const eField& f : words)
		s->*f.reg = Word(d + f.offset);
	s->af = word(d[A_AT] << 8 | d[F_AT]);
	s->alt_af = word(d[ALT_A_AT] << 8 | d[ALT_F_AT]);
	s->i = d[I_AT];
	s->r_low = d[R_AT] & 0x7F;
	// Bit 7 of R comes from bit 0 of the flags, not from the R byte: 0x85 with flags 0x01 gives
	// r_low 0x05 and r_hi 0x80.
	s->r_hi = flags & 0x01 ? 0x80 : 0x00;
	s->iff1 = d[IFF1_AT] ? 1 : 0;
	s->iff2 = d[IFF2_AT] ? 1 : 0;
	s->im = d[IM_AT] & 3;
	s->border = (flags >> 1) & 7;
	s->pc_on_stack = false;
	// Set for 48K files too, so that Apply sends PORT_7FFD_48K to the port.
	s->write_7ffd = true;
}

// A compressed image ends with its end marker and stands for exactly the 49152 bytes.
bool UnpackVersion1(const byte* in, size_t in_size, byte* image, eLoadError* why)
{
	// The length test comes first, or the subtraction would point before the input.
	if(in_size < sizeof(V1_END) || std::memcmp(in + in_size - sizeof(V1_END), V1_END, sizeof(V1_END)) != 0)
		return Fail(why, "the compressed memory of a version 1 Z80 file does not end with 00 ED ED 00");
	size_t written = 0;
	// The marker is cut off before decoding, since its bytes would otherwise count towards the
	// 49152.
	if(!UnpackExact(in, in_size - sizeof(V1_END), image, V1_IMAGE, &written))
		return Fail(why, "the compressed memory of a version 1 Z80 file stands for %s%zu bytes, not 49152",
			written > V1_IMAGE ? "more than " : "", written > V1_IMAGE ? V1_IMAGE : written);
	return true;
}

bool ParseVersion1(const byte* data, size_t size, byte flags, eState* s, eLoadError* why)
{
	const byte* in = data + HEADER;
	const size_t in_size = size - HEADER;
	// The image is decoded in one piece and split afterwards, because a run may cross from one
	// page into the next.
	std::vector<byte> image(V1_IMAGE, 0);
	if(flags & 0x20)
	{
		if(!UnpackVersion1(in, in_size, image.data(), why))
			return false;
	}
	else if(in_size < V1_IMAGE)
		return Fail(why, "an uncompressed version 1 Z80 file needs 49152 bytes of memory, this one has %zu", in_size);
	else
		std::memcpy(image.data(), in, V1_IMAGE);
	for(int n = 0; n < 3; ++n)
		std::memcpy(s->Ram(V1_PAGES[n]), image.data() + n * PAGE, PAGE);
	s->pc = Word(data + PC_AT);
	s->port_7ffd = PORT_7FFD_48K;
	s->rom = ROM_48;
	return true;
}

// Expects `at` to be no greater than `size`. A file with no blocks is accepted and loads no page;
// a page that occurs twice keeps the later data.
bool ParseBlocks(const byte* data, size_t size, size_t at, bool mode48, eState* s, eLoadError* why)
{
	while(at < size)
	{
		if(size - at < BLOCK_HEADER)
			return Fail(why, "the Z80 file ends inside a block header at offset %zu", at);
		const word length = Word(data + at);
		const int number = data[at + 2];
		const size_t stored = length == RAW_BLOCK ? PAGE : length;
		at += BLOCK_HEADER;
		const int page = RamPage(number, mode48);
		if(page < 0)
			return Fail(why, "a Z80 block for page number %d that a %s machine does not have", number, mode48 ? "48K" : "128K");
		// Comparing with the bytes left, rather than adding to `at`, cannot overflow, as `at`
		// never passes `size`.
		if(size - at < stored)
			return Fail(why, "the data of the Z80 block for page number %d runs past the end of the file", number);
		byte* dst = s->Ram(page);
		size_t written = 0;
		if(length == RAW_BLOCK)
			std::memcpy(dst, data + at, PAGE);
		else if(!UnpackExact(data + at, stored, dst, PAGE, &written))
			return Fail(why, "the Z80 block for page number %d stands for %s%zu bytes, not 16384", number,
				written > PAGE ? "more than " : "", written > PAGE ? PAGE : written);
		at += stored;
	}
	return true;
}

bool ParseVersion2(const byte* data, size_t size, eState* s, eLoadError* why)
{
	if(size < EXTRA_AT)
		return Fail(why, "the Z80 file ends before its additional header");
	const size_t extra = Word(data + EXTRA_LENGTH_AT);
	// At least four bytes are required because x[2] and x[3] are read below; a longer header is
	// skipped by its stated length.
	if(extra < EXTRA_USED || size - EXTRA_AT < extra)
		return Fail(why, "the additional Z80 header of %zu bytes does not fit the file", extra);
	const byte* x = data + EXTRA_AT;
	const bool mode48 = x[2] < FIRST_128K_MODE;
	if(!ParseBlocks(data, size, EXTRA_AT + extra, mode48, s, why))
		return false;
	s->pc = Word(x);
	s->port_7ffd = mode48 ? PORT_7FFD_48K : x[3];
	// Bit 4 chooses the ROM on a 128K machine: 0x10 gives ROM_48, 0x07 gives ROM_128.
	s->rom = mode48 || (x[3] & 0x10) ? ROM_48 : ROM_128;
	return true;
}
} // namespace

bool ParseZ80(const byte* data, size_t size, eState* s, eLoadError* why)
{
	if(size < HEADER)
		return Fail(why, "a Z80 file has a 30-byte header, this one is %zu bytes long", size);
	// A flags byte of 0xFF is read as 0x01: bit 7 of R set, border 0, memory not compressed.
	const byte flags = data[FLAGS_AT] == 0xFF ? 0x01 : data[FLAGS_AT];
	ReadRegisters(data, flags, s);
	if(Word(data + PC_AT) != 0)
		return ParseVersion1(data, size, flags, s, why);
	return ParseVersion2(data, size, s, why);
}
} // namespace xSnapshot
