#pragma once
// eButton: a labelled control that can be pressed. 'e' or 'f' pushes it and the release
// (key 0) lets it go; ' ' latches it down and a second ' ' releases it, while a release
// leaves a latched button down. A key equal to the last one received is refused, so the
// desktop's repeats of a held key never press again (and go on to the parent instead).
// Update reports the change of `pushed`: Notify(0) when it went down, Notify(1) when it
// came up. A plain press changes nothing on the layer; with `latch_visible` a latched
// button is drawn in the latch colours.

#include "ui/Control.h"

namespace xUi
{
class eButton : public eControl
{
public:
	// Copies the label (up to MAX_TEXT characters) and asks for a redraw.
	void Text(const char* text);
	const char* Text() const { return text; }
	bool OnKey(char key, unsigned int flags) override;
	void Update() override;

	static constexpr int MAX_TEXT = 64;

	bool pushed = false;
	bool latched = false;
	bool latch_visible = true;

private:
	eRGBAColor StateColor() const;

	char text[MAX_TEXT + 1] = {};
	bool drawn_pushed = false;
	char last_key = 0;
};
} // namespace xUi
