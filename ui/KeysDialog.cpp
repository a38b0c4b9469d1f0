/*
 * Edits the button map of one game, with a child line for each button. Init finds the game and its
 * map and builds the lines; a press arrives through OnNotify and a sideways key through the line's
 * OnKey, and both end in Step. Step changes the map, stores it in the option and relabels the
 * line. A line's id, its child index and its button number are the same value.
 */
#include "ui/KeysDialog.h"

#include "options/MachineOptions.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/OptionButton.h"
#include "ui/Screen.h"

namespace xUi
{
namespace
{
eOptionDialog op_keys("keys", 11);

// One button's line; 'l' and 'r' step its target in place.
class eKeyLine : public eButton
{
public:
	bool OnKey(char key, unsigned int flags) override
	{
		// The button has first use of the key. Using 'l' and 'r' here keeps the dialog from
		// treating them as focus moves.
		if(eButton::OnKey(key, flags))
			return true;
		if(key != 'l' && key != 'r')
			return false;
		static_cast<eKeysDialog*>(parent)->Step(id, key == 'r');
		return true;
	}
};

constexpr int MARGIN = 6;
} // namespace

eOptionDialog& OptionKeys()
{
	return op_keys;
}

void eKeysDialog::Init()
{
	using namespace xPlatform;
	background = COLOR_PANEL;
	wrap_round = true; // as the menu
	game = GameName(OpLastFile());
	if(!game.empty())
		FindMap(OpKeyMaps(), game, &map);
	const int w = FontSize().first, h = FontSize().second;
	const int lines = game.empty() ? 0 : int(BUTTONS);
	for(int b = 0; b < lines; ++b)
	{
		eKeyLine* line = new eKeyLine;
		Insert(line);
		line->id = byte(b);
		line->rect = {MARGIN, MARGIN + (b + 1) * h + 2, MARGIN + LINE_CHARS * w, MARGIN + (b + 2) * h + 2};
		line->latch_visible = false;
		// Label finds the line through Child and fits the text to its width, so it must follow
		// both Insert and the rectangle.
		Label(b);
	}
	rect = {8, 8, 8 + 2 * MARGIN + LINE_CHARS * w, 8 + 2 * MARGIN + (lines + 1) * h + 2};
}

void eKeysDialog::Update()
{
	const bool redraw = changed;
	eDialog::Update();
	if(!redraw)
		return;
	const int w = FontSize().first, h = FontSize().second;
	std::string title = game.empty() ? "keys: open a game first" : "keys of " + game;
	title.resize(std::min(title.size(), size_t(LINE_CHARS)));
	DrawText({rect.left + MARGIN, rect.top + MARGIN, rect.left + MARGIN + LINE_CHARS * w, rect.top + MARGIN + h}, title.c_str());
}

void eKeysDialog::Label(int button)
{
	const std::string what = xPlatform::DescribeTarget(button, map.target[button], xPlatform::OpJoyKeyFlags());
	eButton* line = static_cast<eButton*>(Child(button));
	line->Text(LineLabel(xPlatform::ButtonName(button), what.c_str(), line->rect.Width()).c_str());
}

void eKeysDialog::OnNotify(unsigned char n, unsigned char from)
{
	// The range check also drops NO_ID, as 255 is above any child index.
	if(n == 0 && from < ChildCount())
		Step(from, true);
}

void eKeysDialog::Step(int button, bool next)
{
	using namespace xPlatform;
	if(game.empty() || button < 0 || button >= BUTTONS)
		return;
	byte& t = map.target[button];
	// Adding TARGETS - 1 steps back without going below zero: 1 becomes 0, and 0 wraps to TARGETS
	// - 1.
	t = byte((t + (next ? 1 : TARGETS - 1)) % TARGETS);
	OpKeyMaps(WithMap(OpKeyMaps(), game, map).c_str());
	Label(button);
}
} // namespace xUi
