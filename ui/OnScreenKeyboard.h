#pragma once
// eKeyboard: the on-screen Spectrum keyboard, forty keys in four rows of ten as on the
// real one. Each key is a button whose id is the key code it types ('c' CAPS SHIFT, 's'
// SYMBOL SHIFT, 'e' ENTER, ' ' SPACE, else the character); 'f' presses the focused key
// while held, ' ' latches it down until the next ' ', and 'e' (LALT) is ENTER wherever the
// focus is. "Cs" and "Ss" pressed with 'f' stay down, shown latched, for the next key: they
// come up when it does. Every key that goes down or up is passed to the main dialog, which
// sends it to the machine with the shift keys' state. The device's modifiers hold the
// shifts too: KEY_FLAG_SHIFT (TAB) holds "Cs" and KEY_FLAG_ALT (BACKSPACE) holds "Ss",
// without a latch. The focus opens on the key it was left on in this run.

#include "ui/Dialog.h"

namespace xUi
{
class eButton;

class eKeyboard : public eDialog
{
public:
	void Init() override;
	// Where it opens: away from the text cursor's row (top, or bottom when the cursor is
	// in the upper half of the Spectrum's screen).
	static eRect Place();
	bool OnKey(char key, unsigned int flags) override;
	void OnNotify(unsigned char n, unsigned char from) override;
	// A new run: the next keyboard opens on "1".
	static void ForgetKey();

	static constexpr int ROWS = 4, COLUMNS = 10;
	static constexpr int CAPS_INDEX = 30, SYMBOL_INDEX = 38;

	char key = 0;			  // the last key that went down or up
	bool key_pressed = false; // whether it is down
	bool caps = false;
	bool symbol = false;

private:
	void HoldShift(int index, bool down);
	// Sends the key `code` going down or up, as if its button had been pressed.
	void Type(char code, bool down);
	// The latched shift keys come up after the key they were held for.
	void ReleaseStickyShifts();

	unsigned int last_flags = 0;
	bool enter_down = false;
};
} // namespace xUi
