#pragma once
// eKeysDialog: the button map of the game of the last file (options/ButtonMap.h), one line
// a button with what it does now: the key or Kempston line of the map, or in brackets what
// the joystick option and the fixed buttons make of it. 'l' and 'r' step a line's target
// backwards and forwards through the default, the 40 keys and the five Kempston lines;
// pressing a line steps it forwards. Every step is kept in the "key maps" option at once
// and holds from the game's next key on. Without a last file there is no game: the dialog
// says so and has no lines. The menu's "keys" line opens it; 'm' goes back to the menu.

#include <string>

#include "options/ButtonMap.h"
#include "ui/Dialog.h"
#include "ui/OptionDialog.h"

namespace xUi
{
class eKeysDialog : public eDialog
{
public:
	void Init() override;
	void Update() override;
	void OnNotify(unsigned char n, unsigned char from) override;
	// Steps the target of a button forwards or backwards and keeps the map.
	void Step(int button, bool next);

	const std::string& Game() const { return game; }
	const xPlatform::eButtonMap& Map() const { return map; }

	static constexpr int LINE_CHARS = 26;

private:
	void Label(int button);

	std::string game;
	xPlatform::eButtonMap map;
};

// The menu's "keys" line.
eOptionDialog& OptionKeys();
} // namespace xUi
