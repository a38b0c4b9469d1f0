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

struct eField
{
	size_t offset;
	word eState::*reg;
};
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
	s->r_hi = flags & 0x01 ? 0x80 : 0x00;
	s->iff1 = d[IFF1_AT] ? 1 : 0;
	s->iff2 = d[IFF2_AT] ? 1 : 0;
	s->im = d[IM_AT] & 3;
	s->border = (flags >> 1) & 7;
	s->pc_on_stack = false;
	s->write_7ffd = true;
}

bool ParseVersion1(const byte* data, size_t size, byte flags, eState* s, std::string* error)
{
	const byte* in = data + HEADER;
	const size_t in_size = size - HEADER;
	std::vector<byte> image(V1_IMAGE, 0);
	if(flags & 0x20)
		Unpack(in, in_size, image.data(), V1_IMAGE);
	else if(in_size < V1_IMAGE)
	{
		*error = "an uncompressed version 1 Z80 needs 49152 bytes of memory, this one has " + std::to_string(in_size);
		return false;
	}
	else
		std::memcpy(image.data(), in, V1_IMAGE);
	for(int n = 0; n < 3; ++n)
		std::memcpy(s->Ram(V1_PAGES[n]), image.data() + n * PAGE, PAGE);
	s->pc = Word(data + PC_AT);
	s->port_7ffd = PORT_7FFD_48K;
	s->rom = ROM_48;
	return true;
}

bool ParseBlocks(const byte* data, size_t size, size_t at, bool mode48, eState* s, std::string* error)
{
	while(at < size)
	{
		if(size - at < BLOCK_HEADER)
		{
			*error = "the Z80 file ends inside a block header at offset " + std::to_string(at);
			return false;
		}
		const word length = Word(data + at);
		const int number = data[at + 2];
		const size_t stored = length == RAW_BLOCK ? PAGE : length;
		at += BLOCK_HEADER;
		const int page = RamPage(number, mode48);
		if(page < 0)
		{
			*error = "a Z80 block for page number " + std::to_string(number) + " that a " + (mode48 ? "48K" : "128K") + " machine does not have";
			return false;
		}
		if(size - at < stored)
		{
			*error = "the data of the Z80 block for page number " + std::to_string(number) + " runs past the end of the file";
			return false;
		}
		byte* dst = s->Ram(page);
		if(length == RAW_BLOCK)
			std::memcpy(dst, data + at, PAGE);
		else
		{
			std::memset(dst, 0, PAGE);
			Unpack(data + at, stored, dst, PAGE);
		}
		at += stored;
	}
	return true;
}

bool ParseVersion2(const byte* data, size_t size, eState* s, std::string* error)
{
	if(size < EXTRA_AT)
	{
		*error = "the Z80 file ends before its additional header";
		return false;
	}
	const size_t extra = Word(data + EXTRA_LENGTH_AT);
	if(extra < EXTRA_USED || size - EXTRA_AT < extra)
	{
		*error = "the additional Z80 header of " + std::to_string(extra) + " bytes does not fit the file";
		return false;
	}
	const byte* x = data + EXTRA_AT;
	const bool mode48 = x[2] < FIRST_128K_MODE;
	if(!ParseBlocks(data, size, EXTRA_AT + extra, mode48, s, error))
		return false;
	s->pc = Word(x);
	s->port_7ffd = mode48 ? PORT_7FFD_48K : x[3];
	s->rom = mode48 || (x[3] & 0x10) ? ROM_48 : ROM_128;
	return true;
}
} // namespace

bool ParseZ80(const byte* data, size_t size, eState* s, std::string* error)
{
	if(size < HEADER)
	{
		*error = "a Z80 file has a 30-byte header, this one is " + std::to_string(size) + " bytes long";
		return false;
	}
	const byte flags = data[FLAGS_AT] == 0xFF ? 0x01 : data[FLAGS_AT];
	ReadRegisters(data, flags, s);
	if(Word(data + PC_AT) != 0)
		return ParseVersion1(data, size, flags, s, error);
	return ParseVersion2(data, size, s, error);
}
} // namespace xSnapshot
