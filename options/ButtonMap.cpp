/*
 * Keeps the button maps of many games in one text, "game:codes,game:codes", with the game's name
 * escaped and one code character per button. FindMap decodes the entry of one game, and WithMap
 * returns the text with that entry replaced, added or dropped; both walk it with ForEachEntry and
 * recognise the entry with EntryOf. DescribeTarget puts a button's effect into words, asking
 * RemapJoystickKey what a default button does.
 */
#include "options/ButtonMap.h"

#include <cstdio>
#include <cstring>

#include "base/KeyFlags.h"
#include "io/Path.h"
#include "machine/JoystickRemap.h"

namespace xPlatform
{
namespace
{
struct eButtonInfo
{
	char key;
	const char* name;
};
// The order is also that of the codes in a stored map: the first code belongs to "up", the last to
// "space".
constexpr eButtonInfo buttons[BUTTONS] = {
	{'u', "up"},
	{'d', "down"},
	{'l', "left"},
	{'r', "right"},
	{'f', "lctrl"},
	{'e', "lalt"},
	{' ', "lshift"},
	{'1', "space"},
};

// A map holds positions in this table, while the text holds the codes, so changing a code alters
// the meaning of stored maps. Codes must be unique, case included ('U' is the key U, 'u' is
// Kempston up), and none may be ',', which separates entries.
constexpr eTarget targets[TARGETS] = {
	{'-', 0, false, "default"},
	{'1', '1', false, "1"},
	{'2', '2', false, "2"},
	{'3', '3', false, "3"},
	{'4', '4', false, "4"},
	{'5', '5', false, "5"},
	{'6', '6', false, "6"},
	{'7', '7', false, "7"},
	{'8', '8', false, "8"},
	{'9', '9', false, "9"},
	{'0', '0', false, "0"},
	{'Q', 'Q', false, "q"},
	{'W', 'W', false, "w"},
	{'E', 'E', false, "e"},
	{'R', 'R', false, "r"},
	{'T', 'T', false, "t"},
	{'Y', 'Y', false, "y"},
	{'U', 'U', false, "u"},
	{'I', 'I', false, "i"},
	{'O', 'O', false, "o"},
	{'P', 'P', false, "p"},
	{'A', 'A', false, "a"},
	{'S', 'S', false, "s"},
	{'D', 'D', false, "d"},
	{'F', 'F', false, "f"},
	{'G', 'G', false, "g"},
	{'H', 'H', false, "h"},
	{'J', 'J', false, "j"},
	{'K', 'K', false, "k"},
	{'L', 'L', false, "l"},
	{'=', 'e', false, "enter"},
	{'^', 'c', false, "caps shift"},
	{'Z', 'Z', false, "z"},
	{'X', 'X', false, "x"},
	{'C', 'C', false, "c"},
	{'V', 'V', false, "v"},
	{'B', 'B', false, "b"},
	{'N', 'N', false, "n"},
	{'M', 'M', false, "m"},
	{'$', 's', false, "symbol shift"},
	{'_', ' ', false, "space"},
	{'u', 'u', true, "kempston up"},
	{'d', 'd', true, "kempston down"},
	{'l', 'l', true, "kempston left"},
	{'r', 'r', true, "kempston right"},
	{'f', 'f', true, "kempston fire"},
};

int TargetOfCode(char code)
{
	for(int i = 0; i < TARGETS; ++i)
	{
		if(targets[i].code == code)
			return i;
	}
	return -1;
}

const char* KeyName(char key)
{
	for(const eTarget& t : targets)
	{
		// Kempston targets are passed over because their letters are not matrix keys, and key 0
		// because it is the default target's.
		if(!t.kempston && t.key == key && key)
			return t.name;
	}
	return "?";
}

bool Plain(char c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

std::string Escaped(const std::string& game)
{
	std::string out;
	for(const char c : game)
	{
		if(Plain(c))
			out += c;
		else
		{
			// Room for '%', two digits and the final zero. "Jet Set" becomes "Jet%20Set"; ',' and
			// ':' are escaped too, so a name cannot break the entry format.
			char hex[4];
			std::snprintf(hex, sizeof(hex), "%%%02X", unsigned(byte(c)));
			out += hex;
		}
	}
	return out;
}

std::string Codes(const eButtonMap& map)
{
	std::string codes;
	for(const byte t : map.target)
		codes += targets[t < TARGETS ? t : TARGET_DEFAULT].code;
	return codes;
}

// Calls `entry(text)` for each entry of `maps` in order.
template<class Fn> void ForEachEntry(const char* maps, Fn entry)
{
	const char* p = maps ? maps : "";
	while(*p)
	{
		const char* end = std::strchr(p, ',');
		const size_t n = end ? size_t(end - p) : std::strlen(p);
		entry(std::string(p, n));
		// Steps over the comma as well. A comma at the very end therefore yields no further entry,
		// while two in a row yield an empty one.
		p += end ? n + 1 : n;
	}
}

// The entry's codes when it belongs to the game whose escaped name is `key`.
bool EntryOf(const std::string& entry, const std::string& key, std::string* codes)
{
	// For "jet" and eight buttons the entry must have 3 + 1 + 8 = 12 characters, as "jet:--------"
	// has. The size is tested first, which keeps the ':' lookup in range and guarantees one code
	// per button.
	if(entry.size() != key.size() + 1 + BUTTONS || entry.compare(0, key.size(), key) != 0 || entry[key.size()] != ':')
		return false;
	*codes = entry.substr(key.size() + 1);
	return true;
}
} // namespace

int ButtonOfKey(char key)
{
	for(int b = 0; b < BUTTONS; ++b)
	{
		if(buttons[b].key == key)
			return b;
	}
	return -1;
}

char ButtonKey(int button)
{
	return button >= 0 && button < BUTTONS ? buttons[button].key : 0;
}

const char* ButtonName(int button)
{
	return button >= 0 && button < BUTTONS ? buttons[button].name : "";
}

const eTarget& Target(int index)
{
	return targets[index >= 0 && index < TARGETS ? index : TARGET_DEFAULT];
}

bool eButtonMap::Empty() const
{
	for(const byte t : target)
	{
		if(t != TARGET_DEFAULT)
			return false;
	}
	return true;
}

std::string DescribeTarget(int button, int target, dword joy_flags)
{
	// A chosen target is shown by its name; a default one is shown in brackets, as what it comes
	// to under `joy_flags`.
	if(target != TARGET_DEFAULT)
		return Target(target).name;
	const char key = ButtonKey(button);
	bool shift = false;
	// KEY_FLAG_DOWN is added because cursor mode reports the shift only for a press: "up" then
	// gives "(caps shift+7)", not "(7)".
	const char remapped = RemapJoystickKey(key, joy_flags | KEY_FLAG_DOWN, &shift);
	std::string what;
	if(remapped == key && (joy_flags & KEY_FLAG_KEMPSTON) && ButtonOfKey(key) <= BUTTON_LCTRL)
		what = std::string("kempston ") + (key == 'f' ? "fire" : ButtonName(button));
	else
		what = std::string(shift ? "caps shift+" : "") + KeyName(remapped);
	return "(" + what + ")";
}

std::string GameName(const char* path)
{
	const char* base = xIo::BaseName(path ? path : "");
	// Only the last dot counts: "jet.v2.tap" gives "jet.v2". A name whose only dot comes first
	// gives "", which FindMap refuses.
	const char* dot = std::strrchr(base, '.');
	return std::string(base, dot ? size_t(dot - base) : std::strlen(base));
}

std::string EscapedGame(const std::string& game)
{
	return Escaped(game);
}

bool FindMap(const char* maps, const std::string& game, eButtonMap* map)
{
	if(game.empty())
		return false;
	const std::string key = Escaped(game);
	bool found = false;
	ForEachEntry(maps, [&](const std::string& entry) {
		std::string codes;
		if(found || !EntryOf(entry, key, &codes))
			return;
		// Decoded into a local map first, so the caller's map stays untouched when a code is
		// unknown; a later entry of the same game may still match.
		eButtonMap m;
		for(int b = 0; b < BUTTONS; ++b)
		{
			const int t = TargetOfCode(codes[size_t(b)]);
			if(t < 0)
				return; // not a map: skipped, and kept as it stands
			m.target[b] = byte(t);
		}
		*map = m;
		found = true;
	});
	return found;
}

// The game's first entry is replaced where it stands and its later ones are dropped. With an empty
// map for "a", "a:1-------,b:2-------" becomes "b:2-------". Entries of other games are copied
// unread.
std::string WithMap(const char* maps, const std::string& game, const eButtonMap& map)
{
	const std::string key = Escaped(game);
	std::string out;
	bool placed = false;
	auto append = [&out](const std::string& entry) { out += (out.empty() ? "" : ",") + entry; };
	ForEachEntry(maps, [&](const std::string& entry) {
		std::string codes;
		if(entry.empty())
			return;
		if(!EntryOf(entry, key, &codes))
			append(entry);
		else if(!placed)
		{
			placed = true;
			if(!map.Empty())
				append(key + ":" + Codes(map));
		}
	});
	// A game that had no entry goes to the end, unless its map is all defaults or its name is
	// empty.
	if(!placed && !map.Empty() && !game.empty())
		append(key + ":" + Codes(map));
	return out;
}
} // namespace xPlatform
