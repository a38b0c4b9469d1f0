// zorvexa-run: the emulator without SDL, for tests, benchmarks and people. It builds the
// machine as the program does (resources from res/ in the working directory), runs a given
// number of frames at full speed, types keys at given frames and writes what one needs to
// see. Its command line is kept stable: tests and tools drive it.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/Memory.h"
#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "options/OptionB.h"
#include "platform/ScreenPng.h"
#include "platform/VazezeHandler.h"
#include "snapshot/RewindRing.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"
#include "tools/runner/WavFile.h"
#include "ui/StatusLine.h"
#include "z80/Z80.h"

namespace
{
// Parse prints this to stdout for --help, and Fail prints it to stderr after its message. The
// option names and defaults in it repeat what Parse and eOptions hold, such as the 50 frames, so a
// change there needs one here.
const char usage[] = R"(usage: zorvexa-run [options]
Runs the emulated machine without a window, at full speed, then reports.

  --root DIR          change to DIR first (it holds res/rom and res/font)
  --mode48            48K mode: port 7FFD off, reset into 48K BASIC
  --options           read zorvexa.xml from the working directory first and write it at
                      the end, as the program does (otherwise the defaults, nothing written)
  --open FILE         open a file through the handler before the first frame, as the file
                      browser does (tapes and disks start by themselves with auto-play)
  --frames N          frames to run (default 50)
  --keys F:CHORDS     type at frame F: chords separated by ',', keys in a chord by '+';
                      keys: A-Z 0-9 ENTER SPACE CAPS SYM UP DOWN LEFT RIGHT FIRE MENU KEYBOARD
                      (each chord held 4 frames, 4 frames apart); may be repeated. They go
                      through the user interface as the buttons do: MENU opens the menu,
                      whose lines UP and DOWN walk and ENTER or FIRE press
  --screen-png FILE   write the 320x240 picture as a PNG
  --screen-ui         with --screen-png: the user interface over the picture (the menu,
                      the status line), as the display shows it
  --text              print the Spectrum screen's text (24 lines)
  --status            print what the status line shows at the end (a line "status: TEXT")
  --rewind-stats      print the rewind ring's states and memory at the end and its peak,
                      looked at once a second (a line "rewind: states N bytes B peak P")
  --regs              print the processor registers and the memory map
  --dump ADDR:LEN     print LEN bytes from ADDR (hexadecimal) as the processor sees them
  --wav FILE          write the sound of one source over the run (44100 Hz, 16-bit stereo)
  --wav-source NAME   the source for --wav: beeper, ay, tape or mix (default)
  --menu-lines        print the lines of the options menu, one a line from the top, and
                      stop (scripts find a line's number by its name)
  --help              this text
Exit status: 0 on success, 1 when an output could not be written, 2 on a bad command line.
)";

// The values of one command line, filled by Parse and read by main. The `const char*` members
// point into argv, which lasts for the whole run; a null `root`, `png` or `wav` means the option
// was not given.
struct eOptions
{
	const char* root = nullptr;
	bool mode48 = false;
	bool options = false;
	std::vector<const char*> open;
	int frames = 50;
	std::vector<std::string> keys;
	const char* png = nullptr;
	bool png_ui = false;
	bool status = false;
	bool rewind_stats = false;
	bool text = false;
	bool regs = false;
	// Address and length of each --dump, printed in the order given.
	std::vector<std::pair<unsigned, unsigned>> dumps;
	const char* wav = nullptr;
	// An index as SoundSource returns it; 3 is the mix.
	int wav_source = 3;
};

// The position in `names` is the number RecordSound takes, so the order here must stay that of the
// sound sources: "tape" gives 2. An unknown name gives -1, which Parse turns into a usage error.
int SoundSource(const std::string& name)
{
	const char* names[] = {"beeper", "ay", "tape", "mix"};
	for(int i = 0; i < 4; ++i)
	{
		if(name == names[i])
			return i;
	}
	return -1;
}

// Both numbers are read in base 16: "5C36:2" gives 5C36h and 2. The first must stop at the colon
// and the second at the end of the argument, so trailing characters are refused.
bool ParseDump(const char* arg, std::pair<unsigned, unsigned>* dump)
{
	char* end = nullptr;
	dump->first = unsigned(std::strtoul(arg, &end, 16));
	if(*end != ':')
		return false;
	dump->second = unsigned(std::strtoul(end + 1, &end, 16));
	// A length of 10000h is allowed because it covers the whole 64K, while the address has to fit
	// in 16 bits.
	return *end == 0 && dump->first <= 0xFFFF && dump->second <= 0x10000;
}

// Returns the exit status for a bad command line, so a caller can end with `return Fail(...)`.
// main uses it as well, for a --root it cannot enter and for a malformed key sequence.
int Fail(const std::string& message)
{
	std::fprintf(stderr, "zorvexa-run: %s\n%s", message.c_str(), usage);
	return 2;
}

// The options the menu shows, in its order.
void PrintMenuLines()
{
	// The list must be in menu order before the walk. Options not shown in the menu are skipped,
	// so that the printed lines count as the menu's do.
	xOptions::eOptionB::SortByOrder();
	for(const xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
	{
		if(o->shown_in_menu)
			std::printf("%s\n", o->Name());
	}
}

// Returns -1 when the run should go on, otherwise the exit status for main: 0 after --help or
// --menu-lines, 2 from Fail. Arguments are taken left to right, so a repeated --frames or --wav
// keeps its last value.
int Parse(int argc, char** argv, eOptions* o)
{
	for(int i = 1; i < argc; ++i)
	{
		const std::string a = argv[i];
		// Options without a value are tested first. Past the `!has_value` test, a recognised
		// option takes the next argument with `++i`, so a new flag without a value belongs above
		// that test or it would fail as the last argument.
		const bool has_value = i + 1 < argc;
		if(a == "--help")
		{
			std::fputs(usage, stdout);
			return 0;
		}
		else if(a == "--menu-lines")
		{
			PrintMenuLines();
			return 0;
		}
		else if(a == "--mode48")
			o->mode48 = true;
		else if(a == "--options")
			o->options = true;
		else if(a == "--text")
			o->text = true;
		else if(a == "--regs")
			o->regs = true;
		else if(a == "--screen-ui")
			o->png_ui = true;
		else if(a == "--status")
			o->status = true;
		else if(a == "--rewind-stats")
			o->rewind_stats = true;
		else if(!has_value)
			return Fail("missing value or unknown option " + a);
		else if(a == "--root")
			o->root = argv[++i];
		else if(a == "--frames")
		{
			o->frames = std::atoi(argv[++i]);
			if(o->frames < 0)
				return Fail("--frames needs a count");
		}
		else if(a == "--open")
			o->open.push_back(argv[++i]);
		else if(a == "--keys")
			o->keys.push_back(argv[++i]);
		else if(a == "--screen-png")
			o->png = argv[++i];
		else if(a == "--wav")
			o->wav = argv[++i];
		else if(a == "--wav-source")
		{
			o->wav_source = SoundSource(argv[++i]);
			if(o->wav_source < 0)
				return Fail("--wav-source is beeper, ay, tape or mix");
		}
		else if(a == "--dump")
		{
			std::pair<unsigned, unsigned> d;
			if(!ParseDump(argv[++i], &d))
				return Fail("--dump takes ADDR:LEN in hexadecimal");
			o->dumps.push_back(d);
		}
		else
			return Fail("unknown option " + a);
	}
	return -1;
}

void PrintRegs(eVazeze& m)
{
	const xZ80::eZ80& z = *m.CPU();
	std::printf("pc=%04X sp=%04X af=%04X bc=%04X de=%04X hl=%04X ix=%04X iy=%04X\n", z.pc, z.sp, z.af, z.bc, z.de,
		z.hl, z.ix, z.iy);
	std::printf("af'=%04X bc'=%04X de'=%04X hl'=%04X i=%02X r=%02X im=%d iff1=%d iff2=%d halted=%d t=%d\n", z.alt_af,
		z.alt_bc, z.alt_de, z.alt_hl, z.i, z.R(), z.im, z.iff1, z.iff2, z.halted, z.t);
	std::printf("rom=%d slots=%d,%d,%d,%d tstates=%llu\n", m.Device<eRom>(DEVICE_ROM)->Page(), m.Memory()->Page(0),
		m.Memory()->Page(1), m.Memory()->Page(2), m.Memory()->Page(3), (unsigned long long)m.T());
}

void PrintDump(eVazeze& m, unsigned from, unsigned len)
{
	for(unsigned i = 0; i < len; i += 16)
	{
		// A dump may run past FFFFh: the label is masked and word() wraps the address in the same
		// way. FFF8:20 prints a line labelled FFF8, whose last eight bytes come from 0000 to 0007,
		// then one labelled 0008.
		std::printf("%04X:", (from + i) & 0xFFFF);
		for(unsigned k = i; k < len && k < i + 16; ++k)
			std::printf(" %02X", m.Memory()->ReadByte(word(from + k)));
		std::printf("\n");
	}
}
} // namespace

int main(int argc, char** argv)
{
	eOptions o;
	if(const int r = Parse(argc, argv, &o); r >= 0)
		return r;
	// This comes before the machine is built, which looks for its resources and, with --options,
	// its settings in the working directory. Relative names of output files are then taken from
	// DIR too.
	if(o.root && chdir(o.root) != 0)
		return Fail(std::string("cannot change to ") + o.root);

	// `ring` and `m` below refer to objects reached through this one, so it has to outlive them.
	// Its destructor calls the handler's OnDone, after the reports are made.
	xTools::eHeadless headless(o.mode48, o.options);
	for(const char* file : o.open)
	{
		if(!headless.Handler().OpenFile(file, nullptr, 0))
		{
			std::fprintf(stderr, "zorvexa-run: cannot open %s\n", file);
			return 1;
		}
	}
	// Schedule merges each sequence into one list sorted by frame, so several --keys may come in
	// any order.
	for(const std::string& k : o.keys)
	{
		if(!headless.Schedule(k))
			return Fail("bad key sequence " + k);
	}
	// Set before the first frame, because RunFrames keeps samples only while a source is chosen.
	if(o.wav)
		headless.RecordSound(o.wav_source);
	size_t rewind_peak = 0;
	const xSnapshot::eRewindRing& ring = *headless.Handler().Rewind();
	for(int done = 0; done < o.frames;)
	{
		// Without --rewind-stats the whole run is one batch. With it the run stops after every
		// FRAMES_PER_STATE frames to look at the memory, and min shortens the last batch: at 50 a
		// state, 120 frames go as 50, 50 and 20.
		const int n = o.rewind_stats ? std::min(o.frames - done, xSnapshot::eRewindRing::FRAMES_PER_STATE) : o.frames;
		headless.RunFrames(n);
		done += n;
		rewind_peak = std::max(rewind_peak, ring.MemoryBytes());
	}

	eVazeze& m = headless.Machine();
	int status = 0;
	if(o.regs)
		PrintRegs(m);
	for(const auto& d : o.dumps)
		PrintDump(m, d.first, d.second);
	if(o.text)
	{
		// The service ROM prints with the user interface's font.
		const std::vector<byte> ui_font = xTools::FontFileGlyphs("res/font/spxtrm4f.fnt");
		std::vector<xTools::eCharset> extra;
		// eCharset holds only a pointer, so `ui_font` must stay alive and unchanged until the text
		// is read. If the font file could not be read, the other character sets still serve.
		if(!ui_font.empty())
			extra.push_back({ui_font.data()});
		std::fputs(xTools::ScreenTextJoined(m, extra).c_str(), stdout);
	}
	if(o.status)
		std::printf("status: %s\n", headless.Handler().StatusLine()->Shown().c_str());
	if(o.rewind_stats)
		std::printf("rewind: states %d bytes %zu peak %zu\n", ring.Count(), ring.MemoryBytes(), rewind_peak);
	// Null leaves the user interface out of the PNG.
	const dword* ui = o.png_ui ? headless.Handler().UiScreenData() : nullptr;
	if(o.png && !xPlatform::StoreScreenPng(headless.Handler().ScreenData(), ui, o.png))
	{
		std::fprintf(stderr, "zorvexa-run: cannot write %s\n", o.png);
		// A failed picture only sets the exit status, so the sound is still written.
		status = 1;
	}
	if(o.wav && !xTools::WriteWav(o.wav, headless.Recorded()))
	{
		std::fprintf(stderr, "zorvexa-run: cannot write %s\n", o.wav);
		status = 1;
	}
	return status;
}
