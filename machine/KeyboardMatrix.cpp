#include "machine/KeyboardMatrix.h"

#include <bit>
#include <cstring>

namespace
{
// Key i sits in half-row i / 5 at bit i % 5.
constexpr int KEY_COUNT = eKeyboard::HALF_ROWS * 5;
constexpr char keys[KEY_COUNT] = {
	'c', 'Z', 'X', 'C', 'V', // FEFE
	'A', 'S', 'D', 'F', 'G', // FDFE
	'Q', 'W', 'E', 'R', 'T', // FBFE
	'1', '2', '3', '4', '5', // F7FE
	'0', '9', '8', '7', '6', // EFFE
	'P', 'O', 'I', 'U', 'Y', // DFFE
	'e', 'L', 'K', 'J', 'H', // BFFE
	' ', 's', 'M', 'N', 'B', // 7FFE
};
constexpr int CAPS_SHIFT = 0;
constexpr int SYMBOL_SHIFT = 36;

int KeyIndex(char key)
{
	for(int i = 0; i < KEY_COUNT; ++i)
	{
		if(keys[i] == key)
			return i;
	}
	return -1;
}
} // namespace

void eKeyboard::Reset()
{
	std::memset(rows, 0xFF, sizeof(rows));
	RowsChanged();
}

// A high byte selects the half-rows of its 0 bits: its value is that of the same byte with
// the lowest 0 bit set (one half-row fewer, already made) ANDed with that half-row.
void eKeyboard::RowsChanged()
{
	by_high[0xFF] = 0xBF;
	for(int high = 0xFE; high >= 0; --high)
	{
		const int row = std::countr_one(unsigned(high));
		by_high[high] = by_high[high | 1 << row] & rows[row];
	}
}

void eKeyboard::SetKey(int index, bool down)
{
	const byte bit = byte(1 << (index % 5));
	byte& row = rows[index / 5];
	row = down ? byte(row & ~bit) : byte(row | bit);
}

void eKeyboard::OnKey(char key, bool down, bool shift, bool /*ctrl*/, bool alt)
{
	const int index = KeyIndex(key);
	if(index >= 0)
		SetKey(index, down);
	SetKey(CAPS_SHIFT, shift);
	SetKey(SYMBOL_SHIFT, alt);
	RowsChanged();
}
