#pragma once
// eKeyboard: the on-screen Spectrum keyboard, forty keys in four rows of ten as on the
// real one. Each key is a button whose id is the key code it types ('c' CAPS SHIFT, 's'
// SYMBOL SHIFT, 'e' ENTER, ' ' SPACE, else the character); 'e' or 'f' presses the focused
// key while held, ' ' latches it down until the next ' '. Every key that goes down or up
// is passed to the main dialog, which sends it to the machine with the shift keys' state.
// The device's modifiers hold the shifts too: KEY_FLAG_SHIFT (TAB) holds "Cs" and
// KEY_FLAG_ALT (BACKSPACE) holds "Ss", without a latch.

#include "ui/Dialog.h"

namespace xUi
{
class eButton;

class eKeyboard : public eDialog
{
public:
	void Init() override;
	bool OnKey(char key, unsigned int flags) override;
	void OnNotify(unsigned char n, unsigned char from) override;

	static constexpr int ROWS = 4, COLUMNS = 10;
	static constexpr int CAPS_INDEX = 30, SYMBOL_INDEX = 38;

	char key = 0;			  // the last key that went down or up
	bool key_pressed = false; // whether it is down
	bool caps = false;
	bool symbol = false;

private:
	void HoldShift(int index, bool down);

	unsigned int last_flags = 0;
};
} // namespace xUi
