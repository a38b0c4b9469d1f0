#pragma once
// eMainDialog: the invisible dialog under the desktop that shows at most one of the file
// browser (id 0), the on-screen keyboard (id 1), the options menu (id 2), the tape's block
// list (id 3), the button map (id 4), the help screen (id 5) and the recent files (id 6). 'k' toggles the keyboard and 'm' the menu, each
// replacing whatever else was shown; the menu's "open file", "tape blocks" and "keys" lines
// make it replace the menu by the browser, the block list (which closes once a block is
// chosen) or the button map on the next update. The user
// interface counts as shown while the main dialog shows one of them. The keys of the
// on-screen keyboard and the file chosen in the browser are requests to the machine
// handler (base/Request.h).

#include "ui/Dialog.h"

namespace xUi
{
class eMainDialog : public eDialog
{
public:
	enum eChildId : byte
	{
		ID_FILE_OPEN = 0,
		ID_KEYBOARD = 1,
		ID_MENU = 2,
		ID_TAPE_BLOCKS = 3,
		ID_KEYS = 4,
		ID_HELP = 5,
		ID_RECENT_FILES = 6,
	};

	bool OnKey(char key, unsigned int flags) override;
	void OnNotify(unsigned char n, unsigned char from) override;
	void Update() override;

	// The dialog shown, or null.
	eControl* Shown() const { return Child(0); }
	// What the shown dialog wants on the status line (the browser's long name), or null.
	const char* Hint() const;

private:
	// Shows a new dialog of `kind` unless one of that kind was shown; either way the old
	// one is gone.
	template<class T> void Toggle(byte kind);
	void Show(eControl* c, byte kind);

	bool close_request = false;
};
} // namespace xUi
