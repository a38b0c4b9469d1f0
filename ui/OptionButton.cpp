#include "ui/OptionButton.h"

#include <cstring>

#include "options/OptionB.h"
#include "ui/Font.h"

namespace xUi
{
void eOptionButton::Label()
{
	const char* name = option->Name();
	const char* value = option->Value();
	if(!value)
		value = "";
	shown_value = value;
	const int glyph = FontSize().first;
	const int chars = glyph > 0 ? rect.Width() / glyph : 0;
	const int pad = chars - int(std::strlen(name)) - int(std::strlen(value));
	char label[MAX_TEXT + 1];
	int n = 0;
	auto append = [&](const char* s, int len) {
		for(int i = 0; i < len && n < MAX_TEXT; ++i)
			label[n++] = s ? s[i] : ' ';
	};
	append(name, int(std::strlen(name)));
	append(nullptr, pad > 0 ? pad : 0);
	append(value, int(std::strlen(value)));
	label[n] = '\0';
	Text(label);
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
