#pragma once
// eOptionButton: one line of the options menu, the option's name at the left and its value
// at the right. Pressing the line is reported to the menu, which steps the option forwards;
// 'l' and 'r' step an option that has a value list backwards and forwards in place (held,
// they repeat at the desktop's rate). A value that changes by itself (the tape's state) is
// shown anew on the next update.

#include <string>

#include "ui/Button.h"

namespace xOptions
{
class eOptionB;
}

namespace xUi
{
// A line's label: `name` at the left and `value` at the right of `width` pixels of glyphs.
std::string LineLabel(const char* name, const char* value, int width);

class eOptionButton : public eButton
{
public:
	explicit eOptionButton(xOptions::eOptionB* option) : option(option) {}

	// Sets the label from the option's name and value, aligned to the line's width.
	void Label();
	bool OnKey(char key, unsigned int flags) override;
	void Update() override;

	xOptions::eOptionB* option;

private:
	std::string shown_value;
};
} // namespace xUi
