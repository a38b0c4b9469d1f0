#pragma once
// eMenu: the options menu, one line (eOptionButton) per option shown in the menu, in the
// order of the option list. Pressing a line steps its option forwards; 'u' and 'd' move
// between lines and wrap from the last line to the first and back. The menu opens on the
// line it was left on (the first line at the program's start).

#include "ui/Dialog.h"

namespace xUi
{
class eMenu : public eDialog
{
public:
	void Init() override;
	void OnNotify(unsigned char n, unsigned char from) override;
	bool OnKey(char key, unsigned int flags) override;
	// Forgets the remembered line (for tests).
	static void ForgetLine();

	static constexpr int LINE_LEFT = 6, LINE_RIGHT = 124;
	// The pixel rows of panel between two lines, which keep their text apart.
	static constexpr int LINE_GAP = 1;
};
} // namespace xUi
