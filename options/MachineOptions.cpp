// The settings of the machine and the platform, in the order of the menu and the options
// file ("open file" belongs to the user interface, the commands are in MachineCommands.cpp),
// and the accessors of MachineOptions.h. Settings that configure the machine's devices (the
// AY's tables, the 48K mode) apply to the machine the handler gives the options, and do
// nothing when there is none (before start-up, in tests of the options alone).

#include "options/MachineOptions.h"

#include <cstring>

#include "base/KeyFlags.h"
#include "base/Request.h"
#include "board/Rom.h"
#include "io/Path.h"
#include "machine/Vazeze.h"
#include "options/OptionBool.h"
#include "options/OptionInt.h"
#include "options/OptionString.h"
#include "sound/Ay.h"

namespace xPlatform
{
namespace
{
constexpr bool MENU = true, NO_MENU = false, STORED = true, NOT_STORED = false;
eVazeze* machine = nullptr;
} // namespace

class eOptionLastFile : public xOptions::eOptionString
{
public:
	eOptionLastFile() : eOptionString(NO_MENU, STORED) {}
	const char* Name() const override { return "last file"; }
} op_last_file;

// A list option stepping with wrap-around through all of its values.
template<int ORDER, int DEFAULT, bool IN_FILE> class eOptionList : public xOptions::eOptionInt
{
public:
	eOptionList() : eOptionInt(DEFAULT, MENU, IN_FILE) {}
	int Order() const override { return ORDER; }
	void Change(bool next) override { eOptionInt::Change(0, Count(), next); }

private:
	int Count() const
	{
		int n = 0;
		for(const char* const* v = Values(); *v; ++v)
			++n;
		return n;
	}
};

// The save slot of "save state" and "load state".
class eOptionStateSlot : public eOptionList<3, 0, STORED>
{
public:
	const char* Name() const override { return "state slot"; }
	const char* const* Values() const override
	{
		static const char* const values[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", nullptr};
		return values;
	}
} op_state_slot;

// The button maps of every game, as one text (options/ButtonMap.h).
class eOptionKeyMaps : public xOptions::eOptionString
{
public:
	eOptionKeyMaps() : eOptionString(NO_MENU, STORED) {}
	const char* Name() const override { return "key maps"; }
	int Order() const override { return 5; }
} op_key_maps;

// The games that the "auto" tape start starts in 48K BASIC (platform/TapeAutoStart).
class eOptionTapes48k : public xOptions::eOptionString
{
public:
	eOptionTapes48k() : eOptionString(NO_MENU, STORED) {}
	const char* Name() const override { return "tapes in 48k"; }
	int Order() const override { return 6; }
} op_tapes_48k;

class eOptionJoy : public eOptionList<10, 4, STORED>
{
public:
	const char* Name() const override { return "joystick"; }
	const char* const* Values() const override
	{
		static const char* const values[] = {"kempston", "cursor", "qaop", "sinclair2", "auto", nullptr};
		return values;
	}
} op_joy;

// "mix" (the beeper, the AY and the tape together) plays every game's sound, so it is the
// default; an options file that names one source keeps it.
class eOptionSound : public eOptionList<20, SOUND_MIX, STORED>
{
public:
	const char* Name() const override { return "sound"; }
	const char* const* Values() const override
	{
		static const char* const values[] = {"beeper", "ay", "tape", "mix", nullptr};
		return values;
	}
} op_sound;

// "sound chip" and "ay stereo" both feed the AY's volume and panning tables.
void ApplyAyTables();

class eOptionSoundChip : public eOptionList<24, 0, STORED>
{
public:
	const char* Name() const override { return "sound chip"; }
	const char* const* Values() const override
	{
		static const char* const values[] = {"ay", "ym", nullptr};
		return values;
	}
	void Change(bool next) override
	{
		eOptionList::Change(next);
		Apply();
	}
	void Apply() override { ApplyAyTables(); }
} op_sound_chip;

class eOptionAYStereo : public eOptionList<25, 0, STORED>
{
public:
	const char* Name() const override { return "ay stereo"; }
	const char* const* Values() const override
	{
		static const char* const values[] = {"abc", "acb", "bac", "bca", "cab", "cba", "mono", nullptr};
		return values;
	}
	void Change(bool next) override
	{
		eOptionList::Change(next);
		Apply();
	}
	void Apply() override { ApplyAyTables(); }
} op_ay_stereo;

void ApplyAyTables()
{
	eVazeze* m = machine;
	if(!m)
		return;
	static const SNDCHIP_PANTAB* const panning[] = {
		&SNDR_PAN_ABC, &SNDR_PAN_ACB, &SNDR_PAN_BAC, &SNDR_PAN_BCA, &SNDR_PAN_CAB, &SNDR_PAN_CBA};
	const int stereo = op_ay_stereo.Get();
	const SNDCHIP_PANTAB* pan = stereo >= 0 && stereo < 6 ? panning[stereo] : &SNDR_PAN_MONO;
	const bool ay_chip = op_sound_chip.Get() == 0;
	eAY* ay = m->Device<eAY>(DEVICE_AY);
	ay->ChipType(ay_chip ? eAY::CHIP_AY : eAY::CHIP_YM);
	ay->SetVolumes(eAY::MASTER_VOLUME, ay_chip ? &SNDR_VOL_AY : &SNDR_VOL_YM, pan);
}

class eOptionVolume : public eOptionList<30, 5, STORED>
{
public:
	const char* Name() const override { return "volume"; }
	const char* const* Values() const override
	{
		static const char* const values[] = {
			"mute", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%", nullptr};
		return values;
	}
} op_volume;

template<int ORDER, bool DEFAULT, bool IN_FILE> class eOptionSwitch : public xOptions::eOptionBool
{
public:
	eOptionSwitch() : eOptionBool(DEFAULT, MENU, IN_FILE) {}
	int Order() const override { return ORDER; }
};

class eOptionTapeFast : public eOptionSwitch<50, true, STORED>
{
public:
	const char* Name() const override { return "fast tape"; }
} op_tape_fast;

class eOptionAutoPlayImage : public eOptionSwitch<55, true, STORED>
{
public:
	const char* Name() const override { return "auto play image"; }
} op_auto_play_image;

// How the auto-play macro starts a tape on the 128K machine: through the 128K editor's
// Tape Loader (LOAD "" from 128 BASIC), in 48K BASIC, or "auto": the 128K way, falling back
// to 48K BASIC for a tape that fails there (platform/TapeAutoStart). In 48K mode it is
// always 48K BASIC.
class eOptionTapeStart : public eOptionList<56, TAPE_START_AUTO, STORED>
{
public:
	const char* Name() const override { return "tape start"; }
	const char* const* Values() const override
	{
		static const char* const values[] = {"128k", "48k", "auto", nullptr};
		return values;
	}
} op_tape_start;

// At exit the machine is kept beside the last file, and at start-up it comes back there.
class eOptionResume : public eOptionSwitch<57, false, STORED>
{
public:
	const char* Name() const override { return "resume"; }
} op_resume;

class eOptionDrive : public eOptionList<60, 0, NOT_STORED>
{
public:
	const char* Name() const override { return "drive"; }
	const char* const* Values() const override
	{
		static const char* const values[] = {"A", "B", "C", "D", nullptr};
		return values;
	}
} op_drive;

// Whether changed disks are written back to their image files (DiskWriteBack.h); off
// keeps every change in memory only.
class eOptionDiskWrite : public eOptionSwitch<62, true, STORED>
{
public:
	const char* Name() const override { return "disk write"; }
} op_disk_write;

class eOption48K : public eOptionSwitch<65, false, STORED>
{
public:
	const char* Name() const override { return "mode 48k"; }
	void Change(bool next) override
	{
		eOptionSwitch::Change(next);
		Apply();
	}
	// The ROM, the RAM paging and the ULA always switch together; the port tables are
	// rebuilt only when the mode really changes.
	void Apply() override
	{
		eVazeze* m = machine;
		if(m && m->Device<eRom>(DEVICE_ROM)->Mode48k() != value)
			m->Mode48k(value);
	}
} op_48k;

class eOptionPause : public eOptionSwitch<70, false, NOT_STORED>
{
public:
	const char* Name() const override { return "pause"; }
	void Change(bool next) override
	{
		eOptionSwitch::Change(next);
		PostRequest({eRequest::PAUSE, "", value});
	}
} op_pause;

// The machine stands still while the menu or the file browser is open (not the keyboard).
class eOptionMenuPauses : public eOptionSwitch<71, true, STORED>
{
public:
	const char* Name() const override { return "menu pauses"; }
} op_menu_pauses;

// A command in the menu: it shows no value, and only pressing the line sets it.
class eOptionQuit : public eOptionSwitch<100, false, NOT_STORED>
{
public:
	const char* Name() const override { return "quit"; }
	const char* const* Values() const override { return nullptr; }
} op_quit;

eVazeze* OpMachine()
{
	return machine;
}

void OpMachine(eVazeze* m)
{
	machine = m;
}

dword OpJoyKeyFlags()
{
	static const dword flags[] = {
		KEY_FLAG_KEMPSTON, KEY_FLAG_CURSOR, KEY_FLAG_QAOP, KEY_FLAG_SINCLAIR2, KEY_FLAG_JOY_AUTO};
	return flags[op_joy.Get()];
}

int OpSound()
{
	return op_sound.Get();
}

bool OpPause()
{
	return op_pause.Get();
}

bool OpMenuPauses()
{
	return op_menu_pauses.Get();
}

int OpDrive()
{
	return op_drive.Get();
}

int OpVolume()
{
	return op_volume.Get();
}

bool OpTapeFast()
{
	return op_tape_fast.Get();
}

bool OpAutoPlayImage()
{
	return op_auto_play_image.Get();
}

bool OpDiskWrite()
{
	return op_disk_write.Get();
}

int OpTapeStart()
{
	return op_tape_start.Get();
}

void OpAutoPlayImage(bool on)
{
	op_auto_play_image.Set(on);
}

int OpStateSlot()
{
	return op_state_slot.Get() + 1;
}

bool OpResume()
{
	return op_resume.Get();
}

const char* OpKeyMaps()
{
	return op_key_maps.Value();
}

void OpKeyMaps(const char* maps)
{
	op_key_maps.Value(maps);
}

const char* OpTapes48k()
{
	return op_tapes_48k.Value();
}

void OpTapes48k(const char* games)
{
	op_tapes_48k.Value(games);
}

bool OpQuit()
{
	return op_quit.Get();
}

void OpQuit(bool on)
{
	op_quit.Set(on);
}

const char* OpLastFile()
{
	return op_last_file.Value();
}

void OpLastFile(const char* name)
{
	op_last_file.Value(name);
}

const char* OpLastFolder()
{
	static char folder[1024];
	const char* last = OpLastFile();
	const size_t folder_length = xIo::FolderLength(last);
	const size_t n = folder_length ? folder_length : std::strlen(last);
	if(n >= sizeof(folder))
		return "/";
	std::memcpy(folder, last, n);
	folder[n] = '\0';
	return folder;
}
} // namespace xPlatform
