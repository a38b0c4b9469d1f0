#pragma once
// A tape of the shape a 128K game of mixed style has: a BASIC loader (CLEAR 32767: LOAD ""
// CODE: RANDOMIZE USR 32768), a machine-code loader that calls the ROM's LD-BYTES with an
// address and a length of its own for each headerless block, and the headerless blocks,
// each inside a group start and end and separated by pauses, in the standard encoding, as
// a turbo block with the ROM's timings, and as a tone, two sync pulses and pure data. The
// first headerless block is a picture, so the loads show on the screen.

#include <string>

#include "tests/tape/ImageBuilder.h"

namespace xTest
{
// A header block of the ROM: type, name, length and the two parameters.
inline eBytes RomHeader(byte type, const std::string& name, word length, word first, word second)
{
	eBytes header{type};
	for(size_t i = 0; i < 10; ++i)
		header.push_back(byte(i < name.size() ? name[i] : ' '));
	PutLE(header, length, 2);
	PutLE(header, first, 2);
	PutLE(header, second, 2);
	return RomBlock(0x00, header);
}

inline eBytes MixedStyleTape()
{
	// 10 CLEAR 32767: LOAD "" CODE: RANDOMIZE USR 32768
	const eBytes line{0xFD, '3', '2', '7', '6', '7', 0x0E, 0, 0, 0xFF, 0x7F, 0, ':', 0xEF, '"', '"', 0xAF, ':', 0xF9,
		0xC0, '3', '2', '7', '6', '8', 0x0E, 0, 0, 0x00, 0x80, 0, 0x0D};
	eBytes basic{0, 10};
	PutLE(basic, line.size(), 2);
	Append(basic, line);

	// Each entry of the table at 8040: length, address; a length of 0 ends it.
	constexpr word TABLE = 0x8040;
	const eBytes loader{
		0x21, TABLE & 0xFF, TABLE >> 8, // LD HL,TABLE
		0x5E, 0x23, 0x56, 0x23,			// next: LD E,(HL); INC HL; LD D,(HL); INC HL
		0x7A, 0xB3, 0x28, 0x11,			// LD A,D; OR E; JR Z,done
		0x4E, 0x23, 0x46, 0x23,			// LD C,(HL); INC HL; LD B,(HL); INC HL
		0xE5, 0xC5, 0xDD, 0xE1,			// PUSH HL; PUSH BC; POP IX
		0x3E, 0xFF, 0x37,				// LD A,FF; SCF
		0xCD, 0x56, 0x05,				// CALL LD-BYTES
		0xE1, 0x18, 0xE7,				// POP HL; JR next
		0x18, 0xFE,						// done: JR done
	};
	const eBytes picture = Noise(6912, 1), second = Noise(1500, 2), third = Noise(2500, 3);
	eBytes code = loader;
	code.resize(TABLE - 0x8000);
	for(const auto& [data, address] : {std::pair{&picture, 0x4000}, {&second, 0x9000}, {&third, 0xA000}})
	{
		PutLE(code, data->size(), 2);
		PutLE(code, dword(address), 2);
	}
	PutLE(code, 0, 2);

	eTzx tzx;
	tzx.Standard(RomHeader(0, "mixed", word(basic.size()), 10, word(basic.size())));
	tzx.Standard(RomBlock(0xFF, basic));
	tzx.Standard(RomHeader(3, "loader", word(code.size()), 0x8000, 0x8000));
	tzx.Standard(RomBlock(0xFF, code));
	const auto group = [&](const char* name) { tzx.Block(0x21, {{1, 1}}, {byte(name[0])}); };
	group("s");
	tzx.Standard(RomBlock(0xFF, picture), 0).Block(0x22).Pause(500);
	group("t");
	const eBytes turbo = RomBlock(0xFF, second);
	tzx.Block(0x11, {{2168, 2}, {667, 2}, {735, 2}, {855, 2}, {1710, 2}, {3223, 2}, {8, 1}, {0, 2}, {turbo.size(), 3}}, turbo);
	tzx.Block(0x22).Pause(500);
	group("p");
	tzx.Tone(2168, 3223).Pulses({667, 735}).PureData(855, 1710, 8, 0, RomBlock(0xFF, third)).Block(0x22);
	return tzx.bytes;
}
} // namespace xTest
