// A preloaded library that drives the real program for the cost benchmark
// (bench/frame_cost.sh), the way Xvfb and xdotool drive it for the window tests: the program
// itself is unchanged and still has no command line. With SDL's dummy video driver there is
// no window to send keys to, and SDL's dummy audio driver drains the queue on its own thread
// in real time, so the machine's pace (and with it the count) would follow the wall clock.
// This library takes over from the outside, so that a run does the same work every time:
//   - time is its own: the clocks (clock_gettime, gettimeofday) move on by a fixed step at
//     every reading, and a sleep (nanosleep, clock_nanosleep, usleep) moves them on by its
//     length and returns at once; the pacer, the polling of events and the status line all
//     see the same moments in every run;
//   - the audio device becomes a sink on the main thread that takes one request of the size
//     the program opened it with whenever the clock has passed its moment, at the next
//     SDL_UnlockAudio or sleep (when the program holds no lock; within a sleep at the
//     request's own moment), as a sound card at 44100 Hz would; while the program has it
//     closed or paused the moments pass in silence;
//   - a step is one frame time (71680 T-states at 3.5 MHz, 20.48 ms) of that clock, so that
//     at real speed steps and emulated frames go together. SDL_PollEvent delivers the key
//     presses scheduled for the steps reached, and after ZORVEXA_DRIVE_STEPS steps SDL_QUIT.
// ZORVEXA_DRIVE_KEYS: "STEP:KEY[+KEY...],..." presses the keys at that step and releases them
// three steps later; KEY is one of ESCAPE RETURN LCTRL LALT LSHIFT SPACE TAB BACKSPACE UP DOWN
// LEFT RIGHT.
// ZORVEXA_DRIVE_MEASURE: "FROM:TO" under callgrind (run with --instr-atstart=no): counting
// starts at the first event poll in step FROM and the counts are written at the first in
// step TO, so the start-up and the way to the scene stay out; the script divides by the
// frames emulated meanwhile, which callgrind counts.
// ZORVEXA_DRIVE_SOUND: a file that receives what the sink takes (raw 44100 Hz 16-bit stereo,
// silence while the device is closed), so that byte 176400 x t is the sound of time t.
// ZORVEXA_DRIVE_SHOT: "STEP:FILE" writes the display as it is when step STEP is reached to
// FILE (BMP), to check that the keys of a scene still lead to it.

#include <SDL.h>
#include <dlfcn.h>
#include <valgrind/callgrind.h>

#include <time.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace
{
constexpr int HOLD_STEPS = 3;
constexpr std::int64_t NS = 1000000000;
constexpr std::int64_t STEP_NS = 20480000; // a frame: 71680 T-states at 3.5 MHz
// How far the clocks move on at every reading: enough that a loop that never sleeps (a fast
// tape load) still gets round to its events.
constexpr std::int64_t READING_NS = 20000;
// Where the clocks start: the monotonic ones at a day, the wall clock at 2026-01-01.
constexpr std::int64_t MONOTONIC_START = 86400 * NS;
constexpr std::int64_t WALL_START = 1767225600 * NS;
constexpr int SINK_BYTES = 65536; // the largest request taken

struct eKeyEvent
{
	long step;
	SDLKey key;
	bool down;
};

struct eDriver
{
	long steps_left = -1; // -1: never quit
	long measure_from = -1, measure_to = -1;
	long step = 0; // the last step begun
	std::vector<eKeyEvent> keys;
	std::deque<SDL_Event> due;

	std::int64_t now = 0; // nanoseconds since the start
	bool serving = false;

	void (*callback)(void*, Uint8*, int) = nullptr;
	void* userdata = nullptr;
	bool open = false, playing = false;
	int request = 0;				// bytes
	std::int64_t period = 0;		// nanoseconds, times 1000 for the rounding
	std::int64_t next_request = 0;	// nanoseconds, times 1000
	Uint8 sink[SINK_BYTES];
	FILE* sound = nullptr;
	long shot_step = -1;
	std::string shot_file;
};

eDriver& Driver();

SDLKey KeyByName(const std::string& name)
{
	static const struct
	{
		const char* name;
		SDLKey key;
	} names[] = {{"ESCAPE", SDLK_ESCAPE}, {"RETURN", SDLK_RETURN}, {"LCTRL", SDLK_LCTRL}, {"LALT", SDLK_LALT},
		{"LSHIFT", SDLK_LSHIFT}, {"SPACE", SDLK_SPACE}, {"TAB", SDLK_TAB}, {"BACKSPACE", SDLK_BACKSPACE},
		{"UP", SDLK_UP}, {"DOWN", SDLK_DOWN}, {"LEFT", SDLK_LEFT}, {"RIGHT", SDLK_RIGHT}};
	for(const auto& n : names)
	{
		if(name == n.name)
			return n.key;
	}
	std::fprintf(stderr, "SdlFrameDriver: unknown key %s\n", name.c_str());
	std::exit(2);
}

void ParseKeys(const char* text, std::vector<eKeyEvent>* keys)
{
	std::string all(text);
	size_t at = 0;
	while(at < all.size())
	{
		size_t end = all.find(',', at);
		if(end == std::string::npos)
			end = all.size();
		const std::string item = all.substr(at, end - at);
		const size_t colon = item.find(':');
		if(colon == std::string::npos)
		{
			std::fprintf(stderr, "SdlFrameDriver: %s is not STEP:KEYS\n", item.c_str());
			std::exit(2);
		}
		const long step = std::atol(item.c_str());
		std::string chord = item.substr(colon + 1);
		size_t k = 0;
		while(k <= chord.size())
		{
			size_t plus = chord.find('+', k);
			if(plus == std::string::npos)
				plus = chord.size();
			const SDLKey key = KeyByName(chord.substr(k, plus - k));
			keys->push_back({step, key, true});
			keys->push_back({step + HOLD_STEPS, key, false});
			k = plus + 1;
		}
		at = end + 1;
	}
}

eDriver& Driver()
{
	static eDriver* d = [] {
		eDriver* n = new eDriver;
		if(const char* steps = std::getenv("ZORVEXA_DRIVE_STEPS"))
			n->steps_left = std::atol(steps);
		if(const char* keys = std::getenv("ZORVEXA_DRIVE_KEYS"))
			ParseKeys(keys, &n->keys);
		if(const char* measure = std::getenv("ZORVEXA_DRIVE_MEASURE"))
		{
			if(std::sscanf(measure, "%ld:%ld", &n->measure_from, &n->measure_to) != 2 || n->measure_to <= n->measure_from)
			{
				std::fprintf(stderr, "SdlFrameDriver: ZORVEXA_DRIVE_MEASURE is FROM:TO\n");
				std::exit(2);
			}
		}
		if(const char* sound = std::getenv("ZORVEXA_DRIVE_SOUND"))
			n->sound = std::fopen(sound, "wb");
		if(const char* shot = std::getenv("ZORVEXA_DRIVE_SHOT"))
		{
			const char* colon = std::strchr(shot, ':');
			if(!colon || colon[1] == 0 || (n->shot_step = std::atol(shot)) <= 0)
			{
				std::fprintf(stderr, "SdlFrameDriver: ZORVEXA_DRIVE_SHOT is STEP:FILE\n");
				std::exit(2);
			}
			n->shot_file = colon + 1;
		}
		return n;
	}();
	return *d;
}

template<class F> F Real(const char* name)
{
	void* f = dlsym(RTLD_NEXT, name);
	if(!f)
	{
		std::fprintf(stderr, "SdlFrameDriver: no %s in SDL\n", name);
		std::exit(2);
	}
	return reinterpret_cast<F>(f);
}

// The step that the clock has reached: step 1 is the first frame time.
long StepOf(const eDriver& d)
{
	return long(d.now / STEP_NS) + 1;
}

void SaveShot(const eDriver& d)
{
	static const auto from_file = Real<SDL_RWops* (*)(const char*, const char*)>("SDL_RWFromFile");
	static const auto save = Real<int (*)(SDL_Surface*, SDL_RWops*, int)>("SDL_SaveBMP_RW");
	SDL_Surface* screen = SDL_GetVideoSurface();
	if(!screen || save(screen, from_file(d.shot_file.c_str(), "wb"), 1) != 0)
		std::fprintf(stderr, "SdlFrameDriver: cannot write %s\n", d.shot_file.c_str());
}

void BeginStep(eDriver& d)
{
	++d.step;
	if(d.step == d.measure_from)
	{
		CALLGRIND_START_INSTRUMENTATION;
		CALLGRIND_ZERO_STATS;
	}
	else if(d.step == d.measure_to)
	{
		CALLGRIND_DUMP_STATS_AT("measured steps");
		CALLGRIND_STOP_INSTRUMENTATION;
	}
	if(d.step == d.shot_step)
		SaveShot(d);
	for(const eKeyEvent& k : d.keys)
	{
		if(k.step != d.step)
			continue;
		SDL_Event e = {};
		e.type = k.down ? SDL_KEYDOWN : SDL_KEYUP;
		e.key.state = k.down ? SDL_PRESSED : SDL_RELEASED;
		e.key.keysym.sym = k.key;
		d.due.push_back(e);
	}
	if(d.steps_left >= 0 && d.step == d.steps_left + 1)
	{
		SDL_Event e = {};
		e.type = SDL_QUIT;
		d.due.push_back(e);
	}
}

// The sound file's length at the clock's moment: silence fills the time the device was
// closed or paused.
void PadSound(eDriver& d)
{
	if(!d.sound)
		return;
	const long at = long(d.now / 1000 * 176400 / 1000000) & ~3L;
	static const Uint8 zeros[4096] = {};
	for(long end = std::ftell(d.sound); end < at;)
	{
		const long n = std::min<long>(at - end, sizeof(zeros));
		std::fwrite(zeros, 1, size_t(n), d.sound);
		end += n;
	}
}

// The device's requests due by the clock's moment (times in nanoseconds x 1000, so that a
// period of 529 samples adds up without drift).
void Serve(eDriver& d)
{
	if(d.serving)
		return;
	d.serving = true;
	while(d.open && d.next_request <= d.now * 1000)
	{
		if(d.playing && d.callback)
		{
			PadSound(d);
			d.callback(d.userdata, d.sink, d.request);
			if(d.sound)
				std::fwrite(d.sink, 1, size_t(d.request), d.sound);
		}
		d.next_request += d.period;
	}
	d.serving = false;
}

std::int64_t Reading()
{
	eDriver& d = Driver();
	d.now += READING_NS;
	return d.now;
}

// A sound card takes its requests at their own moments while the program sleeps: each one
// due within the sleep is served with the clock at its moment, so that the time the program
// sees it taken is the time it was due.
void Sleep(std::int64_t ns)
{
	eDriver& d = Driver();
	const std::int64_t end = d.now + std::max<std::int64_t>(ns, 0);
	while(d.open && !d.serving && d.next_request / 1000 < end)
	{
		d.now = std::max(d.now, (d.next_request + 999) / 1000);
		Serve(d);
	}
	d.now = std::max(d.now, end);
	Serve(d);
}

timespec Timespec(std::int64_t ns)
{
	return {time_t(ns / NS), long(ns % NS)};
}
} // namespace

extern "C" {
int clock_gettime(clockid_t clock, timespec* ts)
{
	const std::int64_t now = Reading();
	const bool wall = clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
	*ts = Timespec(now + (wall ? WALL_START : MONOTONIC_START));
	return 0;
}

int gettimeofday(timeval* tv, void*)
{
	const std::int64_t now = Reading() + WALL_START;
	*tv = {time_t(now / NS), suseconds_t(now % NS / 1000)};
	return 0;
}

int nanosleep(const timespec* req, timespec* rem)
{
	if(req)
		Sleep(std::int64_t(req->tv_sec) * NS + req->tv_nsec);
	if(rem)
		*rem = {0, 0};
	return 0;
}

int clock_nanosleep(clockid_t clock, int flags, const timespec* req, timespec* rem)
{
	if(!req)
		return 0;
	std::int64_t ns = std::int64_t(req->tv_sec) * NS + req->tv_nsec;
	if(flags & TIMER_ABSTIME)
	{
		const bool wall = clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
		ns -= Driver().now + (wall ? WALL_START : MONOTONIC_START);
	}
	Sleep(ns);
	if(rem)
		*rem = {0, 0};
	return 0;
}

int usleep(useconds_t us)
{
	Sleep(std::int64_t(us) * 1000);
	return 0;
}

int SDL_PollEvent(SDL_Event* event)
{
	static const auto real = Real<int (*)(SDL_Event*)>("SDL_PollEvent");
	eDriver& d = Driver();
	for(const long reached = StepOf(d); d.step < reached;)
		BeginStep(d);
	if(!d.due.empty())
	{
		if(event)
			*event = d.due.front();
		d.due.pop_front();
		return 1;
	}
	return real(event);
}

int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained)
{
	eDriver& d = Driver();
	d.callback = desired->callback;
	d.userdata = desired->userdata;
	d.request = std::min(int(desired->samples) * desired->channels * 2, SINK_BYTES);
	d.period = std::int64_t(desired->samples) * NS * 1000 / desired->freq;
	d.next_request = d.now * 1000 + d.period;
	d.open = true;
	d.playing = false;
	if(obtained)
		*obtained = *desired;
	return 0;
}

void SDL_PauseAudio(int pause_on)
{
	Driver().playing = !pause_on;
}

void SDL_LockAudio(void) {}

void SDL_UnlockAudio(void)
{
	Serve(Driver());
}

void SDL_CloseAudio(void)
{
	eDriver& d = Driver();
	d.open = d.playing = false;
	if(d.sound)
		std::fflush(d.sound);
}
}
