#include "ui/OnScreenKeyboard.h"

#include "base/KeyFlags.h"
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
} // namespace

void eKeyboard::Init()
{
	background = COLOR_PANEL;
	rect = {143, 8, 312, 78};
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
	return eDialog::OnKey(k, flags);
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
		key = char(from);
		key_pressed = down;
	}
	if(parent)
		parent->OnNotify(n, id);
}
} // namespace xUi
