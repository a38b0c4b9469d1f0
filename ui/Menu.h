#pragma once
// eMenu: the options menu, one line (eOptionButton) per option shown in the menu, in the
// order of the option list. Pressing a line steps its option forwards; 'u' and 'd' move
// between lines, the first line has the focus when the menu opens.

#include "ui/Dialog.h"

namespace xUi
{
class eMenu : public eDialog
{
public:
	void Init() override;
	void OnNotify(unsigned char n, unsigned char from) override;

	static constexpr int LINE_LEFT = 6, LINE_RIGHT = 124;
};
} // namespace xUi
