#include "platform/VazezeHandler.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "machine/KempstonJoy.h"
#include "machine/KempstonMouse.h"
#include "machine/JoystickRemap.h"
#include "machine/KeyboardMatrix.h"
#include "base/Report.h"
#include "board/Ula.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "options/OptionState.h"
#include "options/OptionStateFolder.h"
#include "options/OptionsFile.h"
#include "options/RecentFiles.h"
#include "sound/DeviceSound.h"
#include "options/ButtonMap.h"
#include "platform/Eject.h"
#include "platform/FileType.h"
#include "platform/FileTypeDisk.h"
#include "platform/Macro.h"
#include "platform/Requests.h"
#include "platform/TapeSaves.h"
#include "snapshot/RewindRing.h"
#include "snapshot/Snapshot.h"
#include "snapshot/State.h"
#include "tape/Tape.h"
#include "ui/Desktop.h"
#include "io/FileBytes.h"
#include "ui/FileOpenDialog.h"
#include "ui/Font.h"
#include "io/Io.h"
#include "io/Path.h"
#include "ui/MainDialog.h"
#include "ui/Menu.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/Screen.h"
#include "ui/StatusLine.h"
#include "z80/Z80.h"

namespace xPlatform
{
eVazezeHandler* VazezeHandler()
{
	return dynamic_cast<eVazezeHandler*>(Handler());
}

eVazeze* HandlerMachine()
{
	eVazezeHandler* h = VazezeHandler();
	return h ? h->Machine() : nullptr;
}

namespace
{
// Some file type opens files of that name.
bool CanOpenByType(const char* name)
{
	const eFileType* type = eFileType::FindByName(name);
	return type && type->CanOpen();
}
} // namespace

eVazezeHandler::~eVazezeHandler()
{
	OnDone();
}

void eVazezeHandler::OnInit()
{
	// A new run: nothing is missing yet, the menu opens on its first line, the browser in
	// the last file's folder.
	xIo::ForgetMissing();
	xUi::eMenu::ForgetLine();
	xUi::eKeyboard::ForgetKey();
	xUi::eFileOpenDialog::ForgetFolder();
	vazeze = new eVazeze;
	rewind = new xSnapshot::eRewindRing;
	rewind_held = false;
	rewind_back = 0;
	fast_forward.Reset();
	// What the user asked of another run is not this one's.
	DropRequests();
	OpMachine(vazeze);
	OpRewoundSeconds(-1);
	xUi::eFileOpenDialog::CanOpen(CanOpenByType);
	game_opened = false;
	sound_sources[0] = vazeze->Device<eDeviceSound>(DEVICE_BEEPER);
	sound_sources[1] = vazeze->Device<eDeviceSound>(DEVICE_AY);
	sound_sources[2] = vazeze->Device<eDeviceSound>(DEVICE_TAPE);
	desktop = new xUi::eDesktop;
	xUi::_CreateFont(6, 6, "res/font/spxtrm4f.fnt");
	main_dialog = new xUi::eMainDialog;
	desktop->Insert(main_dialog);
	status_line = new xUi::eStatusLine;
	state_empty = false;
	desktop->Insert(status_line);
	missing_resources.clear();
	if(!xIo::MissingResources().empty())
	{
		missing_resources = "missing in " + xIo::WorkingFolder() + ":";
		for(const std::string& file : xIo::MissingResources())
			missing_resources += "\n" + file;
	}
	// The first update gives the main dialog the desktop's focus, so that a key arriving
	// before the first loop step already reaches it.
	desktop->Update();
	// The menu and the options file list the options in their order, file or not.
	xOptions::eOptionB::SortByOrder();
	if(persist_options)
		xOptions::Load();
	xOptions::eOptionB* mode48 = xOptions::eOptionB::Find("mode 48k");
	if(mode48 && mode48->Value() && std::strcmp(mode48->Value(), "on") == 0)
		vazeze->Reset();
	if(OpResume())
		ResumeAtStart();
}

void eVazezeHandler::OnDone()
{
	if(!vazeze && !desktop)
		return;
	// Disks first: one that goes into a new image makes that the last file, which resume
	// and the options file then name.
	if(vazeze)
		WriteBackDisks(*vazeze);
	if(OpResume())
		StoreResume();
	if(persist_options)
		xOptions::Store();
	SAFE_DELETE(macro);
	SAFE_DELETE(rewind);
	if(OpMachine() == vazeze)
		OpMachine(nullptr);
	xUi::eFileOpenDialog::CanOpen(nullptr);
	SAFE_DELETE(vazeze);
	main_dialog = nullptr;
	status_line = nullptr;
	SAFE_DELETE(desktop);
}

// Inlined: it runs once a step.
[[gnu::always_inline]] inline void eVazezeHandler::RunFrame()
{
	if(macro && !macro->Update())
		SAFE_DELETE(macro);
	auto_joystick.BeforeFrame(*vazeze);
	vazeze->Update();
	auto_joystick.AfterFrame(*vazeze);
	SaveTapeBlocks(*vazeze);
	WriteBackDueDisks(*vazeze);
	rewind->Frame(vazeze);
}

void eVazezeHandler::OnLoop()
{
	// The frame boundary: what the user asked since the last step is done now.
	CarryOutRequests(*this);
	if(rewind_held && !MenuOpen())
		EndRewind(); // the menu has closed
	if(!UiShown())
		changed_in_menu = false;
	if(!rewind_held && !MenuPauses() && (!pause_count || FastTapeActive()))
	{
		// Fast-forward: the step's sound is its last frame's, which the front end mutes.
		for(int left = Speed(); left > 0; --left)
		{
			RunFrame();
			if(left > 1)
				DropSound();
		}
	}
	UpdateStatus();
	desktop->Update();
	// What the interface asked in its update is done before the next frame too.
	CarryOutRequests(*this);
}

void eVazezeHandler::DropSound()
{
	for(eDeviceSound* source : sound_sources)
		if(source)
			source->AudioDataUse(source->AudioDataReady());
}

void eVazezeHandler::EndRewind()
{
	// On from the moment shown, whose later states are gone.
	rewind->Drop(rewind_back);
	rewind_held = false;
	rewind_back = 0;
	OpRewoundSeconds(RewoundSeconds());
}

void eVazezeHandler::RewindStep()
{
	const int oldest = std::min(rewind ? rewind->Count() - 1 : -1, xSnapshot::eRewindRing::SECONDS);
	if(oldest < 0)
	{
		ReportError("nothing to rewind yet");
		return;
	}
	const int back = std::min(rewind_held ? rewind_back + REWIND_STEP : REWIND_STEP, oldest);
	if(rewind_held && back == rewind_back)
	{
		ReportNotice("%d s back, as far as it goes", back);
		return;
	}
	SetMacro(nullptr);
	if(!rewind->Restore(vazeze, back))
	{
		ReportError("cannot rewind");
		return;
	}
	rewind_held = true;
	rewind_back = back;
	OpRewoundSeconds(RewoundSeconds());
	ReportNotice("%d s back", back);
}

bool eVazezeHandler::MenuPauses() const
{
	const xUi::eControl* shown = main_dialog ? main_dialog->Shown() : nullptr;
	return shown && shown->id != xUi::eMainDialog::ID_KEYBOARD && OpMenuPauses() && !changed_in_menu;
}

bool eVazezeHandler::MenuOpen() const
{
	const xUi::eControl* shown = main_dialog ? main_dialog->Shown() : nullptr;
	return shown && shown->id == xUi::eMainDialog::ID_MENU;
}

eTapeStatus eVazezeHandler::TapeStatus() const
{
	return vazeze ? vazeze->Device<eTape>(DEVICE_TAPE)->Status() : eTapeStatus();
}

void eVazezeHandler::UpdateStatus()
{
	if(!status_line)
		return;
	const char* hint = main_dialog ? main_dialog->Hint() : nullptr;
	if(!missing_resources.empty())
		ShowState(missing_resources.c_str());
	else if(hint)
		ShowState(hint);
	else if(OpPause())
		ShowState("paused");
	else if(Speed() > 1)
	{
		char text[8];
		std::snprintf(text, sizeof(text), "x%d", Speed());
		ShowState(text);
	}
	else if(vazeze && vazeze->Device<eTape>(DEVICE_TAPE)->Started() && !FastTapeActive())
	{
		const eTapeStatus tape = TapeStatus(); // only while it is shown
		char text[64];
		std::snprintf(text, sizeof(text), "tape block %d/%d  %d%%", tape.block + 1, std::max(tape.blocks, 1), tape.permille / 10);
		ShowState(text, tape.permille);
	}
	else
		ShowState("");
}

void eVazezeHandler::ShowState(const char* text, int per_mille)
{
	// Most steps have nothing to show, as the step before them.
	const bool empty = !*text;
	if(empty && state_empty)
		return;
	status_line->State(text, per_mille);
	state_empty = empty;
}

void eVazezeHandler::SetMacro(eMacro* m)
{
	delete macro;
	macro = m;
}

bool eVazezeHandler::UiShown() const
{
	return main_dialog && main_dialog->Shown();
}

void eVazezeHandler::OnKey(char key, dword flags)
{
	if(!(flags & KEY_FLAG_BYPASS_UI) && desktop)
	{
		if(flags & KEY_FLAG_DOWN)
			missing_resources.clear(); // the user has read it
		desktop->OnKey(key, flags);
		if(UiShown())
			return;
	}
	if(!(flags & KEY_FLAG_BYPASS_UI))
	{
		// A button: its game's map may send it elsewhere.
		eButtonMap map;
		const bool mapped = game_opened && FindMap(OpKeyMaps(), GameName(OpLastFile()), &map);
		if(buttons.Route(vazeze, mapped ? &map : nullptr, key, flags))
			return;
	}
	flags = auto_joystick.Resolve(key, flags);
	const bool down = flags & KEY_FLAG_DOWN;
	if(flags & KEY_FLAG_KEMPSTON)
		vazeze->Device<eKempstonJoy>(DEVICE_KEMPSTON_JOY)->OnKey(key, down);
	bool shift = (flags & KEY_FLAG_SHIFT) || buttons.CapsHeld();
	key = RemapJoystickKey(key, flags, &shift);
	vazeze->Device<eKeyboard>(DEVICE_KEYBOARD)
		->OnKey(key, down, shift, flags & KEY_FLAG_CTRL, (flags & KEY_FLAG_ALT) || buttons.SymbolHeld());
}

void eVazezeHandler::OnMouse(int event, byte a, byte b)
{
	eKempstonMouse* mouse = vazeze->Device<eKempstonMouse>(DEVICE_KEMPSTON_MOUSE);
	if(event == 0)
		mouse->OnMouseMove(a, b);
	else if(event == 1)
		mouse->OnMouseButton(a, b != 0);
}

namespace
{
// Runs one open or store of the file `name` with its type. Every allocation of a load may
// fail, and a library may throw: that refuses the file like any other fault, and the
// program goes on.
template<class Fn> bool WithType(const char* name, const char* doing, eLoadError* why, Fn fn)
{
	eFileType* type = eFileType::FindByName(name);
	if(!type)
		return Fail(why, "no file type for this name");
	try
	{
		return fn(type);
	}
	catch(const std::bad_alloc&)
	{
		return Fail(why, "not enough memory to %s it", doing);
	}
	catch(const std::exception& e)
	{
		return Fail(why, "%s it failed: %s", doing, e.what());
	}
}

// The name becomes the last file only once it has been opened or written, so a refused
// file never names the next snapshot or screenshot.
void RecordLastFile(const char* name)
{
	try
	{
		if(name != OpLastFile())
			OpLastFile(name);
		OpRememberRecent(name);
	}
	catch(const std::bad_alloc&)
	{
		ReportError("%s: not enough memory to remember it as the last file", name);
	}
}
} // namespace

bool eVazezeHandler::OpenFile(const char* name, const void* data, size_t size)
{
	return Open(name, data, size, true);
}

bool eVazezeHandler::OpenState(const char* name)
{
	return Open(name, nullptr, 0, false);
}

bool eVazezeHandler::Open(const char* name, const void* data, size_t size, bool game)
{
	WriteBackDisksOf(name);
	eLoadError why;
	const bool opened = WithType(name, "open", &why, [&](eFileType* type) {
		if(data && size)
			return type->OpenFrom(name, data, size, &why);
		// Read from the file: it is checked first, then read whole.
		xIo::eFileBytes file;
		return file.Read(name, xIo::MAX_FILE_SIZE, &why) && type->OpenFrom(name, file.Data(), file.Size(), &why);
	});
	if(!opened)
		return ReportFileError(name, why);
	if(game)
		RecordLastFile(name);
	game_opened = true;
	// The states behind belong to the tape and disks that were in: another image ends them.
	const eFileType* type = eFileType::FindByName(name);
	const bool snapshot = type && (!std::strcmp(type->Extension(), "sna") || !std::strcmp(type->Extension(), "z80") ||
		!std::strcmp(type->Extension(), "szx"));
	if(!snapshot && rewind)
		rewind->Clear();
	ReportNotice("%s", xIo::BaseName(name));
	changed_in_menu = UiShown();
	auto_joystick.Reset();
	return true;
}

void eVazezeHandler::ResumeAtStart()
{
	const char* state_name = StateFileName("-resume");
	if(!state_name)
		return; // no file opened before: nothing to resume
	const std::string state = state_name, game = OpLastFile();
	struct stat kept;
	if(stat(state.c_str(), &kept) != 0 && errno == ENOENT)
		return; // never kept: the last run ended without its exit (a crash, a flat battery)
	xIo::eFileBytes data;
	eLoadError why;
	if(!data.Read(state.c_str(), xIo::MAX_FILE_SIZE, &why))
	{
		ReportError("cannot resume %s: %s %s", xIo::BaseName(game.c_str()), xIo::BaseName(state.c_str()), why.c_str());
		return;
	}
	xSnapshot::eState parsed;
	const char* state_type = xSnapshot::TypeOfName(state.c_str());
	if(!xSnapshot::Parse(state_type, data.Data(), data.Size(), &parsed, &why))
	{
		ReportError("cannot resume %s: %s: %s", xIo::BaseName(game.c_str()), xIo::BaseName(state.c_str()), why.c_str());
		return;
	}
	const bool auto_play = OpAutoPlayImage();
	OpAutoPlayImage(false);
	const bool opened = OpenFile(game.c_str(), nullptr, 0);
	OpAutoPlayImage(auto_play);
	if(!opened)
		return; // OpenFile has said why
	xSnapshot::Load(vazeze, state_type, data.Data(), data.Size()); // checked above
	rewind->Clear();
	ReportNotice("resumed %s", xIo::BaseName(game.c_str()));
}

void eVazezeHandler::StoreResume()
{
	const char* name = StateFileName("-resume");
	if(!name || !vazeze)
		return;
	eLoadError why;
	if(!MakeStateFolder(name, &why))
		ReportError("cannot keep the machine for resume: %s", why.c_str());
	else if(!xSnapshot::Store(vazeze, name, &why))
		ReportError("cannot keep the machine for resume in %s: %s", xIo::BaseName(name), why.c_str());
}

bool eVazezeHandler::StoreFile(const char* name)
{
	return Store(name, true);
}

bool eVazezeHandler::StoreState(const char* name)
{
	return Store(name, false);
}

bool eVazezeHandler::Store(const char* name, bool game)
{
	eLoadError why;
	if(!WithType(name, "write", &why, [&](eFileType* type) { return type->Store(name, &why); }))
		return ReportFileError(name, why);
	if(game)
		RecordLastFile(name);
	ReportNotice("stored %s", xIo::BaseName(name));
	return true;
}

bool eVazezeHandler::CanOpenFile(const char* name)
{
	return CanOpenByType(name);
}

int eVazezeHandler::DoAction(int action)
{
	eTape* tape = vazeze->Device<eTape>(DEVICE_TAPE);
	switch(action)
	{
	case ACTION_RESET:
		SAFE_DELETE(macro);
		vazeze->Reset();
		auto_joystick.Reset();
		changed_in_menu = UiShown();
		return 0;
	case ACTION_TAPE_TOGGLE:
		if(!tape->Inserted())
			return 3;
		if(tape->Started())
			tape->Stop();
		else
		{
			vazeze->FastTape(OpTapeFast());
			tape->Start();
		}
		return tape->Started() ? 1 : 2;
	case ACTION_TAPE_QUERY:
		if(!tape->Inserted())
			return 3;
		return tape->Started() ? 1 : 2;
	case ACTION_REWIND:
		RewindStep();
		return 0;
	case ACTION_EJECT_TAPE:
	case ACTION_EJECT_DISK:
		// The states behind hold what was in: they end with it.
		if(action == ACTION_EJECT_TAPE ? EjectTape(*vazeze) : EjectDisk(*vazeze, OpDrive()))
			rewind->Clear();
		return 0;
	}
	return -1;
}

const byte* eVazezeHandler::ScreenData() const
{
	return vazeze->Device<eUla>(DEVICE_ULA)->Screen();
}

std::uint64_t eVazezeHandler::ScreenSerial() const
{
	return vazeze->Device<eUla>(DEVICE_ULA)->PictureSerial();
}

const eUla* eVazezeHandler::PictureUla() const
{
	return vazeze->Device<eUla>(DEVICE_ULA);
}

const dword* eVazezeHandler::UiScreenData() const
{
	return UiShown() || (status_line && status_line->Visible()) ? xUi::Screen() : nullptr;
}

const dword* eVazezeHandler::UiRowWrites() const
{
	return xUi::RowWrites();
}

// The mix of the three sources' ready samples; its size in bytes.
dword eVazezeHandler::Mix() const
{
	const dword* samples[SOUND_SOURCES];
	dword words[SOUND_SOURCES];
	for(int i = 0; i < SOUND_SOURCES; ++i)
	{
		const eDeviceSound* source = sound_sources[i];
		samples[i] = source ? static_cast<const dword*>(source->AudioData()) : nullptr;
		words[i] = samples[i] ? source->AudioDataReady() / 4 : 0;
	}
	return mixer.Mix(samples, words, SOUND_SOURCES);
}

const void* eVazezeHandler::AudioData(int source) const
{
	if(source == SOUND_MIX)
	{
		Mix();
		return mixer.Data();
	}
	return source >= 0 && source < SOUND_SOURCES && sound_sources[source] ? sound_sources[source]->AudioData()
																			: nullptr;
}

dword eVazezeHandler::AudioDataReady(int source) const
{
	// The mix is as long as the longest source; it is summed only when its data is asked for.
	if(source == SOUND_MIX)
	{
		dword longest = 0;
		for(const eDeviceSound* s : sound_sources)
			longest = std::max(longest, s ? dword(s->AudioDataReady()) : 0);
		return longest;
	}
	return source >= 0 && source < SOUND_SOURCES && sound_sources[source] ? sound_sources[source]->AudioDataReady()
																			: 0;
}

void eVazezeHandler::AudioDataUse(int source, dword size)
{
	// The mix holds nothing of its own: its bytes are used up with the three it sums.
	if(source >= 0 && source < SOUND_SOURCES && sound_sources[source])
		sound_sources[source]->AudioDataUse(size);
}

bool eVazezeHandler::FastTapeActive() const
{
	return vazeze && vazeze->FastLoading();
}
} // namespace xPlatform
