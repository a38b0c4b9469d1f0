// The commands of the menu: each press posts a request that the handler carries out at the
// frame boundary (base/Request.h), and a command's line may show what it acts on (the
// tape's state, how far the machine is rewound). The settings are in MachineOptions.cpp.

#include <algorithm>
#include <cstdio>

#include "base/Request.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "options/OptionBool.h"
#include "options/OptionInt.h"
#include "options/OptionState.h"
#include "tape/Tape.h"

namespace xPlatform
{
namespace
{
constexpr bool MENU = true, NOT_STORED = false;
int rewound_seconds = -1;
} // namespace

class eOptionSaveState : public eOptionState
{
public:
	const char* Name() const override { return "save state"; }
	int Order() const override { return 1; }
	void Change(bool) override { PostRequest({eRequest::SAVE_STATE, "", OpStateSlot()}); }
} op_save_state;

class eOptionLoadState : public eOptionState
{
public:
	const char* Name() const override { return "load state"; }
	int Order() const override { return 2; }
	void Change(bool) override { PostRequest({eRequest::LOAD_STATE, "", OpStateSlot()}); }
} op_load_state;

// Each press goes REWIND_STEP seconds further back in the machine's last half minute; the
// line shows how far back the machine stands until the menu closes.
class eOptionRewind : public xOptions::eOptionB
{
public:
	eOptionRewind() : eOptionB(MENU, NOT_STORED) {}
	const char* Name() const override { return "rewind"; }
	int Order() const override { return 4; }
	const char* Value() const override
	{
		static char text[16];
		text[0] = '\0';
		if(rewound_seconds > 0)
			std::snprintf(text, sizeof(text), "-%ds", rewound_seconds);
		return text;
	}
	void Change(bool) override { PostRequest({eRequest::REWIND}); }
} op_rewind;

// A switch: "x10" runs the machine ten times as fast, without sound, once the menu has
// closed, until the line is set "off" again.
class eOptionFastForward : public xOptions::eOptionBool
{
public:
	eOptionFastForward() : eOptionBool(false, MENU, NOT_STORED) {}
	const char* Name() const override { return "fast-forward"; }
	int Order() const override { return 8; }
	const char* const* Values() const override
	{
		static const char* const values[] = {"off", "x10", nullptr};
		return values;
	}
	void Set(const bool& on) override
	{
		eOptionBool::Set(on);
		PostRequest({eRequest::FAST_FORWARD, "", on ? 1 : 0, FAST_FORWARD_MENU});
	}
} op_fast_forward;

// Steps start and stop the tape; the line shows the tape's state as it is now: "none",
// "stopped" or "playing 3/12" (block 3 of 12).
class eOptionTape : public xOptions::eOptionInt
{
public:
	eOptionTape() : eOptionInt(0, MENU, NOT_STORED) {}
	const char* Name() const override { return "tape"; }
	int Order() const override { return 40; }
	const char* const* Values() const override
	{
		// The values only let the line step; Value() reads the tape itself.
		static const char* const values[] = {"none", "stopped", "playing", nullptr};
		return values;
	}
	const char* Value() const override
	{
		static char text[32];
		const eVazeze* m = OpMachine();
		const eTapeStatus tape = m ? m->Device<eTape>(DEVICE_TAPE)->Status() : eTapeStatus();
		if(!tape.inserted)
			return "none";
		if(!tape.playing)
			return "stopped";
		std::snprintf(text, sizeof(text), "playing %d/%d", tape.block + 1, std::max(tape.blocks, 1));
		return text;
	}
	void Change(bool) override { PostRequest({eRequest::TAPE_TOGGLE}); }
} op_tape;

// A command line that posts one request.
template<eRequest::eKind KIND, int ORDER> class eOptionCommand : public xOptions::eOptionB
{
public:
	explicit eOptionCommand(const char* name) : eOptionB(MENU, NOT_STORED), name(name) {}
	const char* Name() const override { return name; }
	int Order() const override { return ORDER; }
	void Change(bool) override { PostRequest({KIND}); }

private:
	const char* name;
};
eOptionCommand<eRequest::EJECT_TAPE, 42> op_eject_tape("eject tape");
eOptionCommand<eRequest::EJECT_DISK, 61> op_eject_disk("eject disk");
eOptionCommand<eRequest::NEW_DISK, 63> op_new_disk("new disk");
eOptionCommand<eRequest::RESET, 80> op_reset("reset");

void OpRewoundSeconds(int seconds)
{
	rewound_seconds = seconds;
}
} // namespace xPlatform
