/*
 * Composes a menu line from an option's name and value, and refreshes it when a key or the option
 * itself changes that value.
 */
#include "ui/OptionButton.h"

#include <algorithm>
#include <cstring>

#include "options/OptionB.h"
#include "ui/Font.h"

namespace xUi
{
std::string LineLabel(const char* name, const char* value, int width)
{
	const int glyph = FontSize().first;
	const int chars = glyph > 0 ? width / glyph : 0;
	// With 6 pixel glyphs and a width of 118 there are 19 columns: "tape" and "on" get 13 spaces
	// between them. Text that is too long gets none.
	const int pad = chars - int(std::strlen(name)) - int(std::strlen(value));
	std::string label = name;
	label.append(size_t(pad > 0 ? pad : 0), ' ');
	label += value;
	label.resize(std::min(label.size(), size_t(eButton::MAX_TEXT)));
	return label;
}

void eOptionButton::Label()
{
	const char* value = option->Value();
	if(!value)
		value = "";
	// Update() compares against this copy to notice a value that changed by itself.
	shown_value = value;
	Text(LineLabel(option->Name(), value, rect.Width()).c_str());
}

bool eOptionButton::OnKey(char key, unsigned int flags)
{
	if(eButton::OnKey(key, flags))
		return true;
	if(!option->Values())
		return false;
	if(key != 'l' && key != 'r')
		return false;
	option->Change(key == 'r');
	Label();
	return true;
}
} // namespace xUi

namespace xUi
{
void eOptionButton::Update()
{
	const char* value = option->Value();
	if(shown_value != (value ? value : ""))
		Label();
	eButton::Update();
}
} // namespace xUi
