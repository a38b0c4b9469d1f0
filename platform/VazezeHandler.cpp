#include "platform/VazezeHandler.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "machine/KempstonJoy.h"
#include "machine/KempstonMouse.h"
#include "machine/KeyboardMatrix.h"
#include "base/Report.h"
#include "machine/Ula.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "options/OptionState.h"
#include "options/OptionsFile.h"
#include "sound/DeviceSound.h"
#include "platform/ButtonMap.h"
#include "platform/FileType.h"
#include "platform/FileTypeDisk.h"
#include "platform/Macro.h"
#include "platform/TapeSaves.h"
#include "snapshot/RewindRing.h"
#include "snapshot/Snapshot.h"
#include "snapshot/State.h"
#include "tape/FastTapeEmul.h"
#include "tape/Tape.h"
#include "ui/Desktop.h"
#include "io/FileBytes.h"
#include "ui/FileOpenDialog.h"
#include "ui/Font.h"
#include "io/Io.h"
#include "ui/MainDialog.h"
#include "ui/Menu.h"
#include "ui/Screen.h"
#include "ui/StatusLine.h"
#include "z80/Z80.h"

namespace xPlatform
{
namespace
{
struct eJoystickMode
{
	dword flag;
	char keys[5]; // for 'l', 'r', 'd', 'u', 'f'
	bool cursor_shift;
};
constexpr char joystick_keys[] = "lrduf";
constexpr eJoystickMode joystick_modes[] = {
	{KEY_FLAG_CURSOR, {'5', '8', '6', '7', '0'}, true},
	{KEY_FLAG_QAOP, {'O', 'P', 'A', 'Q', ' '}, false},
	{KEY_FLAG_SINCLAIR2, {'6', '7', '8', '9', '0'}, false},
};
} // namespace

char RemapJoystickKey(char key, dword flags, bool* shift)
{
	const char* k = key ? std::strchr(joystick_keys, key) : nullptr;
	if(!k)
		return key;
	const int index = int(k - joystick_keys);
	for(const eJoystickMode& mode : joystick_modes)
	{
		if(!(flags & mode.flag))
			continue;
		if(mode.cursor_shift)
			*shift = key != 'f' && (flags & KEY_FLAG_DOWN);
		return mode.keys[index];
	}
	return key;
}

eVazezeHandler* VazezeHandler()
{
	return dynamic_cast<eVazezeHandler*>(Handler());
}

eVazeze* HandlerMachine()
{
	eVazezeHandler* h = VazezeHandler();
	return h ? h->Machine() : nullptr;
}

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
	xUi::eFileOpenDialog::ForgetFolder();
	vazeze = new eVazeze;
	rewind = new xSnapshot::eRewindRing;
	rewind_held = false;
	rewind_back = 0;
	game_opened = false;
	sound_sources[0] = vazeze->Device<eDeviceSound>(DEVICE_BEEPER);
	sound_sources[1] = vazeze->Device<eDeviceSound>(DEVICE_AY);
	sound_sources[2] = vazeze->Device<eDeviceSound>(DEVICE_TAPE);
	desktop = new xUi::eDesktop;
	xUi::_CreateFont(6, 6, "res/font/spxtrm4f.fnt");
	main_dialog = new xUi::eMainDialog;
	desktop->Insert(main_dialog);
	status_line = new xUi::eStatusLine;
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
	if(OpResume())
		StoreResume();
	if(persist_options)
		xOptions::Store();
	if(vazeze)
		WriteBackDisks(*vazeze);
	SAFE_DELETE(macro);
	SAFE_DELETE(rewind);
	SAFE_DELETE(vazeze);
	main_dialog = nullptr;
	status_line = nullptr;
	SAFE_DELETE(desktop);
}

void eVazezeHandler::OnLoop()
{
	if(rewind_held && !MenuOpen())
	{
		// The menu has closed: on from the moment shown, whose later states are gone.
		rewind->Drop(rewind_back);
		rewind_held = false;
		rewind_back = 0;
	}
	if(!rewind_held && (FastTapeActive() || !pause_count))
	{
		if(macro && !macro->Update())
			SAFE_DELETE(macro);
		vazeze->Update();
		SaveTapeBlocks(*vazeze);
		WriteBackDueDisks(*vazeze);
		rewind->Frame(vazeze);
	}
	UpdateStatus();
	desktop->Update();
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
	ReportNotice("%d s back", back);
}

bool eVazezeHandler::MenuOpen() const
{
	const xUi::eControl* shown = main_dialog ? main_dialog->Shown() : nullptr;
	return shown && shown->id == xUi::eMainDialog::ID_MENU;
}

eTapeState eVazezeHandler::TapeState() const
{
	eTapeState s;
	const eTape* tape = vazeze ? vazeze->Device<eTape>(DEVICE_TAPE) : nullptr;
	if(!tape)
		return s;
	const eTapeStatus status = tape->Status();
	if(!status.inserted)
		return s;
	s.state = status.playing ? eTapeState::PLAYING : eTapeState::STOPPED;
	s.blocks = std::max(status.blocks, 1);
	s.block = status.block + 1;
	s.per_mille = status.permille;
	return s;
}

void eVazezeHandler::UpdateStatus()
{
	if(!status_line)
		return;
	const char* hint = main_dialog ? main_dialog->Hint() : nullptr;
	const eTapeState tape = TapeState();
	if(!missing_resources.empty())
		status_line->State(missing_resources.c_str());
	else if(hint)
		status_line->State(hint);
	else if(OpPause())
		status_line->State("paused");
	else if(tape.state == eTapeState::PLAYING && !FastTapeActive())
	{
		char text[64];
		std::snprintf(text, sizeof(text), "tape block %d/%d  %d%%", tape.block, tape.blocks, tape.per_mille / 10);
		status_line->State(text, tape.per_mille);
	}
	else
		status_line->State("");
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
	}
	catch(const std::bad_alloc&)
	{
		ReportError("%s: not enough memory to remember it as the last file", name);
	}
}

const char* BaseName(const char* path)
{
	const char* base = path;
	for(const char* p = path; *p; ++p)
	{
		if(*p == '/' || *p == '\\')
			base = p + 1;
	}
	return base;
}
} // namespace

bool eVazezeHandler::OpenFile(const char* name, const void* data, size_t size)
{
	const eOpeningFile opening(name);
	eLoadError why;
	const bool opened = WithType(name, "open", &why, [&](eFileType* type) {
		if(data && size)
			return type->Open(data, size, &why);
		// Read from the file: it is checked first, then read whole.
		xIo::eFileBytes file;
		return file.Read(name, xIo::MAX_FILE_SIZE, &why) && type->Open(file.Data(), file.Size(), &why);
	});
	if(!opened)
		return ReportFileError(name, why);
	RecordLastFile(name);
	game_opened = true;
	// The states behind belong to the tape and disks that were in: another image ends them.
	const eFileType* type = eFileType::FindByName(name);
	const bool snapshot = type && (!std::strcmp(type->Extension(), "sna") || !std::strcmp(type->Extension(), "z80") ||
		!std::strcmp(type->Extension(), "szx"));
	if(!snapshot && rewind)
		rewind->Clear();
	ReportNotice("%s", BaseName(name));
	return true;
}

void eVazezeHandler::ResumeAtStart()
{
	const char* state_name = StateFileName("-resume");
	if(!state_name)
		return; // no file opened before: nothing to resume
	const std::string state = state_name, game = OpLastFile();
	xIo::eFileBytes data;
	eLoadError why;
	if(!data.Read(state.c_str(), xIo::MAX_FILE_SIZE, &why))
	{
		ReportError("cannot resume %s: %s %s", BaseName(game.c_str()), BaseName(state.c_str()), why.c_str());
		return;
	}
	xSnapshot::eState parsed;
	const char* state_type = xSnapshot::TypeOfName(state.c_str());
	if(!xSnapshot::Parse(state_type, data.Data(), data.Size(), &parsed, &why))
	{
		ReportError("cannot resume %s: %s: %s", BaseName(game.c_str()), BaseName(state.c_str()), why.c_str());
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
	ReportNotice("resumed %s", BaseName(game.c_str()));
}

void eVazezeHandler::StoreResume()
{
	const char* name = StateFileName("-resume");
	if(name && vazeze && !xSnapshot::Store(vazeze, name))
		ReportError("cannot keep the machine for resume in %s", BaseName(name));
}

bool eVazezeHandler::StoreFile(const char* name)
{
	eLoadError why;
	if(!WithType(name, "write", &why, [&](eFileType* type) { return type->Store(name, &why); }))
		return ReportFileError(name, why);
	RecordLastFile(name);
	ReportNotice("stored %s", BaseName(name));
	return true;
}

bool eVazezeHandler::CanOpenFile(const char* name)
{
	eFileType* type = eFileType::FindByName(name);
	return type && type->CanOpen();
}

int eVazezeHandler::DoAction(int action)
{
	eTape* tape = vazeze->Device<eTape>(DEVICE_TAPE);
	switch(action)
	{
	case ACTION_RESET:
		SAFE_DELETE(macro);
		vazeze->Reset();
		return 0;
	case ACTION_TAPE_TOGGLE:
		if(!tape->Inserted())
			return 3;
		if(tape->Started())
			tape->Stop();
		else
		{
			vazeze->CPU()->step_hook = OpTapeFast() ? FastTapeEmul : nullptr;
			tape->Start();
		}
		return tape->Started() ? 1 : 2;
	case ACTION_TAPE_QUERY:
		if(!tape->Inserted())
			return 3;
		return tape->Started() ? 1 : 2;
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

const dword* eVazezeHandler::UiScreenData() const
{
	return UiShown() || (status_line && status_line->Visible()) ? xUi::Screen() : nullptr;
}

const dword* eVazezeHandler::UiRowWrites() const
{
	return xUi::RowWrites();
}

namespace
{
// One stereo word of the sum of the sources, each channel saturated at the 16-bit limits.
template<bool CHECK_ENDS> dword MixedSample(const dword* const* sources, const dword* lengths, int n, dword i)
{
	int left = 0, right = 0;
	for(int s = 0; s < n; ++s)
	{
		if(CHECK_ENDS && i >= lengths[s])
			continue;
		left += std::int16_t(sources[s][i] & 0xFFFF);
		right += std::int16_t(sources[s][i] >> 16);
	}
	left = std::clamp(left, -32768, 32767);
	right = std::clamp(right, -32768, 32767);
	return dword(word(left)) | dword(word(right)) << 16;
}

// The first `count` words of the sum of N sources that all reach that far: with N fixed
// the compiler unrolls the sources and vectorises the samples.
template<int N> void MixCommon(const dword* const* sources, dword* out, dword count)
{
	const dword* s[N];
	std::copy_n(sources, N, s);
	for(dword i = 0; i < count; ++i)
	{
		int left = 0, right = 0;
		for(int k = 0; k < N; ++k)
		{
			left += std::int16_t(s[k][i] & 0xFFFF);
			right += std::int16_t(s[k][i] >> 16);
		}
		out[i] = dword(word(std::clamp(left, -32768, 32767))) | dword(word(std::clamp(right, -32768, 32767))) << 16;
	}
}

// Whether `n` sample words are all silence. Looked at in whole blocks, which the compiler
// vectorises, so that a source that sounds is found so after a block or two.
bool Silent(const dword* samples, dword n)
{
	constexpr int BLOCK = 64;
	const dword* p = samples;
	const dword* const end = samples + n;
	for(; end - p >= BLOCK; p += BLOCK)
	{
		dword any = 0;
		for(int i = 0; i < BLOCK; ++i)
			any |= p[i];
		if(any)
			return false;
	}
	dword any = 0;
	for(; p < end; ++p)
		any |= *p;
	return !any;
}
} // namespace

void MixSamples(const dword* const* sources, const dword* lengths, int n, dword* out, dword count)
{
	// Up to the end of the shortest source every source adds to every sample.
	dword common = count;
	for(int s = 0; s < n; ++s)
		common = std::min(common, lengths[s]);
	switch(n)
	{
	case 2: MixCommon<2>(sources, out, common); break;
	case 3: MixCommon<3>(sources, out, common); break;
	default:
		for(dword i = 0; i < common; ++i)
			out[i] = MixedSample<false>(sources, lengths, n, i);
	}
	for(dword i = common; i < count; ++i)
		out[i] = MixedSample<true>(sources, lengths, n, i);
}

// Most frames have one source sounding or none (a game's beeper, the AY's music, a tape
// loading): silent sources add nothing, and a lone source's samples are their own sum.
dword eVazezeHandler::Mix() const
{
	const dword* sounding[SOUND_SOURCES];
	dword lengths[SOUND_SOURCES];
	int n = 0;
	dword count = 0;
	for(int i = 0; i < SOUND_SOURCES; ++i)
	{
		const dword* samples = static_cast<const dword*>(AudioData(i));
		const dword length = samples ? AudioDataReady(i) / 4 : 0;
		count = std::max(count, length);
		if(length && !Silent(samples, length))
		{
			sounding[n] = samples;
			lengths[n++] = length;
		}
	}
	if(mix.size() < count)
		mix.resize(count); // grows to a frame's worth once, then stays
	dword* out = mix.data();
	if(n == 1)
	{
		std::copy_n(sounding[0], lengths[0], out);
		std::fill(out + lengths[0], out + count, 0);
		mix_zeros = 0;
	}
	else if(n == 0)
	{
		// Silence after silence (a still game, a menu) is already there.
		if(count > mix_zeros)
			std::fill(out + mix_zeros, out + count, 0);
		mix_zeros = std::max(mix_zeros, count);
	}
	else
	{
		MixSamples(sounding, lengths, n, out, count);
		mix_zeros = 0;
	}
	return count * 4;
}

const void* eVazezeHandler::AudioData(int source) const
{
	if(source == SOUND_MIX)
	{
		Mix();
		return mix.data();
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
		for(int i = 0; i < SOUND_SOURCES; ++i)
			longest = std::max(longest, AudioDataReady(i));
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
	return vazeze && vazeze->CPU()->step_hook;
}
} // namespace xPlatform
