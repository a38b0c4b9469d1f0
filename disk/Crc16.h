#pragma once
// The CRC of floppy ID and data fields: CRC-16-CCITT (polynomial 0x1021, initial value
// 0xFFFF, not reflected, not inverted), stored behind the field high byte first. Every field
// is preceded by three 0xA1 sync bytes, which always bring the CRC to CRC_AFTER_SYNC, so a
// field's CRC starts there and runs over its mark byte and the field's bytes.

#include <array>

#include "base/Types.h"

namespace xDisk
{
constexpr word CRC_AFTER_SYNC = 0xCDB4;

// crc_table[i]: the CRC register after shifting the byte i through a zero register.
constexpr std::array<word, 256> MakeCrcTable()
{
	std::array<word, 256> table{};
	for(int i = 0; i < 256; ++i)
	{
		word crc = word(i << 8);
		for(int bit = 0; bit < 8; ++bit)
			crc = word((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
		table[i] = crc;
	}
	return table;
}
inline constexpr std::array<word, 256> crc_table = MakeCrcTable();

constexpr word Crc16(word crc, byte value)
{
	return word((crc << 8) ^ crc_table[(crc >> 8) ^ value]);
}

constexpr word Crc16(word crc, const byte* data, int size)
{
	for(int i = 0; i < size; ++i)
		crc = Crc16(crc, data[i]);
	return crc;
}

static_assert(Crc16(Crc16(Crc16(0xFFFF, 0xA1), 0xA1), 0xA1) == CRC_AFTER_SYNC);
} // namespace xDisk
