#pragma once
// eOptionButton: one line of the options menu, the option's name at the left and its value
// at the right. Pressing the line is reported to the menu, which steps the option forwards;
// 'l' and 'r' step an option that has a value list backwards and forwards in place (held,
// they repeat at the desktop's rate).

#include "ui/Button.h"

namespace xOptions
{
class eOptionB;
}

namespace xUi
{
class eOptionButton : public eButton
{
public:
	explicit eOptionButton(xOptions::eOptionB* option) : option(option) {}

	// Sets the label from the option's name and value, aligned to the line's width.
	void Label();
	bool OnKey(char key, unsigned int flags) override;

	xOptions::eOptionB* option;
};
} // namespace xUi
