#pragma once
// The per-game button map: what each of the eight buttons that reach the Spectrum does in
// one game. A button is the key code it arrives as (the arrows 'u' 'd' 'l' 'r', LCTRL 'f',
// LALT 'e', LSHIFT ' ', SPACE '1'); its target is TARGET_DEFAULT (the joystick option and
// the fixed buttons, as without a map), one of the Spectrum's 40 keys, or a Kempston
// direction or fire. A game is known by its file's name without folder and extension.
//
//   eButtonMap map;
//   if(FindMap(OpKeyMaps(), GameName(OpLastFile()), &map)) ... map.target[BUTTON_LALT] ...
//   OpKeyMaps(WithMap(OpKeyMaps(), "munchkin", map).c_str());
//
// All maps are kept as one text in the options file, entries "NAME:CODES" separated by ',':
// NAME is the game's name with every byte outside A-Z a-z 0-9 . _ - written as %XX, CODES
// one character a button in the order of eButton: '-' the default, a key's letter or digit,
// '=' ENTER, '^' CAPS SHIFT, '$' SYMBOL SHIFT, '_' SPACE, 'u' 'd' 'l' 'r' 'f' Kempston. An
// entry that does not read so is left in the text as it is and never used.

#include <string>

#include "base/Types.h"

namespace xPlatform
{
enum eButton
{
	BUTTON_UP,
	BUTTON_DOWN,
	BUTTON_LEFT,
	BUTTON_RIGHT,
	BUTTON_LCTRL,
	BUTTON_LALT,
	BUTTON_LSHIFT,
	BUTTON_SPACE,
	BUTTONS
};

// The button that arrives as `key`, or -1.
int ButtonOfKey(char key);
char ButtonKey(int button);
const char* ButtonName(int button);

struct eTarget
{
	char code;	   // in the options file
	char key;	   // the key code for the keyboard matrix or the Kempston joystick
	bool kempston; // key is a Kempston direction or fire
	const char* name;
};
constexpr int TARGET_DEFAULT = 0;
constexpr int TARGETS = 1 + 40 + 5;
// Target `index` (0 to TARGETS - 1): the default, the 40 keys row by row as on the
// on-screen keyboard, then Kempston up, down, left, right and fire.
const eTarget& Target(int index);

struct eButtonMap
{
	byte target[BUTTONS] = {}; // every button on TARGET_DEFAULT
	bool Empty() const;
};

// What a button does, for the user: the target's name, or for the default what the
// joystick mode (`joy_flags`) and the fixed buttons make of it, in brackets: "(kempston up)",
// "(caps shift+7)", "(enter)".
std::string DescribeTarget(int button, int target, dword joy_flags);

// The game of a file: the name after the last separator, up to its last '.'.
std::string GameName(const char* path);
// The game's name as the options file writes it (NAME above).
std::string EscapedGame(const std::string& game);

// The map of `game` in `maps`; false (and `map` unchanged) when it has none.
bool FindMap(const char* maps, const std::string& game, eButtonMap* map);
// `maps` with the entry of `game` replaced by `map` (appended when new; removed when the
// map is empty); every other entry stays as it was.
std::string WithMap(const char* maps, const std::string& game, const eButtonMap& map);
} // namespace xPlatform
