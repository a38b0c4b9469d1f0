#include "ui/OnScreenKeyboard.h"

#include "base/KeyFlags.h"
#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "ui/Button.h"
#include "ui/Font.h"

namespace xUi
{
namespace
{
struct eKey
{
	const char* label;
	char code;
};
constexpr eKey keys[eKeyboard::ROWS][eKeyboard::COLUMNS] = {
	{{"1", '1'}, {"2", '2'}, {"3", '3'}, {"4", '4'}, {"5", '5'}, {"6", '6'}, {"7", '7'}, {"8", '8'}, {"9", '9'}, {"0", '0'}},
	{{"Q", 'Q'}, {"W", 'W'}, {"E", 'E'}, {"R", 'R'}, {"T", 'T'}, {"Y", 'Y'}, {"U", 'U'}, {"I", 'I'}, {"O", 'O'}, {"P", 'P'}},
	{{"A", 'A'}, {"S", 'S'}, {"D", 'D'}, {"F", 'F'}, {"G", 'G'}, {"H", 'H'}, {"J", 'J'}, {"K", 'K'}, {"L", 'L'}, {"En", 'e'}},
	{{"Cs", 'c'}, {"Z", 'Z'}, {"X", 'X'}, {"C", 'C'}, {"V", 'V'}, {"B", 'B'}, {"N", 'N'}, {"M", 'M'}, {"Ss", 's'}, {"Sp", ' '}},
};
int remembered_key = 0; // the focused key's index, while the program runs

// The character row (0-23) of the first attribute with FLASH set, which is where the 128K
// editor (bright white on blue, flashing), 48K BASIC and TR-DOS show their cursor; -1 when
// there is none or no machine.
int CursorRow()
{
	const eVazeze* m = xPlatform::OpMachine();
	if(!m)
		return -1;
	for(int i = 0; i < 24 * 32; ++i)
	{
		if(m->Memory()->ReadByte(word(0x5800 + i)) & 0x80)
			return i / 32;
	}
	return -1;
}
} // namespace

eRect eKeyboard::Place()
{
	// At the top unless the line being edited is in the screen's upper half.
	const int row = CursorRow();
	return row >= 0 && row < 12 ? eRect{143, 142, 312, 212} : eRect{143, 8, 312, 78};
}

void eKeyboard::ForgetKey()
{
	remembered_key = 0;
}

void eKeyboard::Init()
{
	background = COLOR_PANEL;
	rect = Place();
	const int h = FontSize().second;
	const int pitch = (56 - h) / 3;
	for(int r = 0; r < ROWS; ++r)
	{
		for(int c = 0; c < COLUMNS; ++c)
		{
			eButton* b = new eButton;
			b->Text(keys[r][c].label);
			b->id = byte(keys[r][c].code);
			b->latch_visible = true;
			b->rect = {6 + 16 * c, 6 + r * pitch, 19 + 16 * c, 8 + h + r * pitch};
			Insert(b);
		}
	}
	first_focus = remembered_key;
}

void eKeyboard::HoldShift(int index, bool down)
{
	if(index >= ChildCount())
		return;
	eButton* b = static_cast<eButton*>(Child(index));
	b->pushed = down;
	b->latched = false;
}

bool eKeyboard::OnKey(char k, unsigned int flags)
{
	using namespace xPlatform;
	const unsigned int changed_flags = flags ^ last_flags;
	if(changed_flags & KEY_FLAG_SHIFT)
		HoldShift(CAPS_INDEX, flags & KEY_FLAG_SHIFT);
	if(changed_flags & KEY_FLAG_ALT)
		HoldShift(SYMBOL_INDEX, flags & KEY_FLAG_ALT);
	last_flags = flags;
	if(k == 'e' || (k == 0 && enter_down))
	{
		if(enter_down != (k == 'e'))
			Type('e', k == 'e');
		enter_down = k == 'e';
		return true;
	}
	const int focus = FocusIndex();
	if(k == 'f' && (focus == CAPS_INDEX || focus == SYMBOL_INDEX))
		k = ' '; // a shift key latches for the next key
	const bool used = eDialog::OnKey(k, flags);
	remembered_key = FocusIndex();
	return used;
}

void eKeyboard::Type(char code, bool down)
{
	key = code;
	key_pressed = down;
	if(parent)
		parent->OnNotify(down ? 0 : 1, id);
	if(!down)
		ReleaseStickyShifts();
}

void eKeyboard::ReleaseStickyShifts()
{
	for(int index : {CAPS_INDEX, SYMBOL_INDEX})
	{
		eButton* b = index < ChildCount() ? static_cast<eButton*>(Child(index)) : nullptr;
		if(b && b->latched)
		{
			b->latched = false;
			b->pushed = false; // comes up at the next Update
		}
	}
}

void eKeyboard::OnNotify(unsigned char n, unsigned char from)
{
	const bool down = n == 0;
	if(from == 'c')
		caps = down;
	else if(from == 's')
		symbol = down;
	else
	{
		Type(char(from), down);
		return;
	}
	if(parent)
		parent->OnNotify(n, id);
}
} // namespace xUi
