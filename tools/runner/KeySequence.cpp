/*
 * Turns text such as `10:CAPS+A,ENTER` into key press and release events at frame numbers. The
 * number before the colon starts a frame counter; each comma-separated chord is merged through a
 * name table into one key plus flags.
 */
#include "tools/runner/KeySequence.h"

#include <cstdlib>
#include <sstream>

#include "platform/Handler.h"

namespace xTools
{
namespace
{
struct eName
{
	const char* name;
	char key;
	dword flags;
};
const eName names[] = {
	{"ENTER", 'e', 0},
	{"SPACE", ' ', 0},
	{"CAPS", 0, xPlatform::KEY_FLAG_SHIFT},
	{"SYM", 0, xPlatform::KEY_FLAG_ALT},
	{"UP", 'u', 0},
	{"DOWN", 'd', 0},
	{"LEFT", 'l', 0},
	{"RIGHT", 'r', 0},
	{"FIRE", 'f', 0},
	{"MENU", 'm', 0},
	{"KEYBOARD", 'k', 0},
};

bool ParseName(const std::string& n, char* key, dword* flags)
{
	if(n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9')))
	{
		*key = n[0];
		return true;
	}
	for(const eName& e : names)
	{
		if(n == e.name)
		{
			// CAPS and SYM have key 0 and only add flags, so `CAPS+A` and `A+CAPS` give the same
			// chord.
			if(e.key)
				*key = e.key;
			*flags |= e.flags;
			return true;
		}
	}
	return false;
}
} // namespace

bool ParseKeySequence(const std::string& text, std::vector<eKeyEvent>* events, std::string* error, int hold, int gap)
{
	const size_t colon = text.find(':');
	char* end = nullptr;
	const long start = colon == std::string::npos ? -1 : std::strtol(text.c_str(), &end, 10);
	// Without a colon, start is -1 and the test ends before the null end is used.
	if(start < 0 || end != text.c_str() + colon)
	{
		*error = "key sequence '" + text + "' does not start with FRAME:";
		return false;
	}
	int frame = int(start);
	std::stringstream chords(text.substr(colon + 1));
	std::string chord;
	while(std::getline(chords, chord, ','))
	{
		char key = 0;
		dword flags = 0;
		std::stringstream parts(chord);
		std::string part;
		while(std::getline(parts, part, '+'))
		{
			if(!ParseName(part, &key, &flags))
			{
				*error = "unknown key '" + part + "' in '" + text + "'";
				// Events of earlier chords stay in *events.
				return false;
			}
		}
		events->push_back({frame, key, flags | xPlatform::KEY_FLAG_DOWN});
		events->push_back({frame + hold, key, 0});
		// With hold 3 and gap 2, `10:A,B` presses at 10 and 15 and releases at 13 and 18.
		frame += hold + gap;
	}
	return true;
}
} // namespace xTools
