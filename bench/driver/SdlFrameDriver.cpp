// A preloaded library that drives the real program for the cost benchmark
// (bench/frame_cost.sh), the way Xvfb and xdotool drive it for the window tests: the program
// itself is unchanged and still has no command line. With SDL's dummy video driver there is
// no window to send keys to, and SDL's dummy audio driver drains the queue on its own thread
// in real time, so the machine's pace (and with it the count) would follow the wall clock.
// This library takes over from the outside:
//   - SDL_PollEvent counts the main loop's steps (a step begins with the first call after
//     one that returned no event), delivers the key presses scheduled for a step, and after
//     ZORVEXA_DRIVE_STEPS steps delivers SDL_QUIT;
//   - the audio device becomes a sink on the main thread: SDL_UnlockAudio, which ends each
//     step's queueing, calls the program's callback for one frame of sound (slightly more
//     than a Pentagon frame makes), so the queue never reaches the throttle and no other
//     thread runs.
// ZORVEXA_DRIVE_KEYS: "STEP:KEY[+KEY...],..." presses the keys at that step and releases them
// three steps later; KEY is one of ESCAPE RETURN LCTRL LALT LSHIFT SPACE TAB BACKSPACE UP DOWN
// LEFT RIGHT.
// ZORVEXA_DRIVE_MEASURE: "FROM:TO" under callgrind (run with --instr-atstart=no): counting
// starts as step FROM begins and the counts are written as step TO begins, so the figures
// are those of TO - FROM whole steps, without the start-up and the way to the scene.
// ZORVEXA_DRIVE_SOUND: a file that receives what the sink takes (raw 44100 Hz 16-bit stereo),
// to check that a run made the sound it was meant to.
// ZORVEXA_DRIVE_SHOT: "STEP:FILE" writes the display as the program flips it in that step to
// FILE (BMP), to check that the keys of a scene still lead to it.

#include <SDL.h>
#include <dlfcn.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace
{
constexpr int HOLD_STEPS = 3;
// 44100 Hz x 71680 T-states / 3.5 MHz = 903.2 samples a frame; 4 bytes a sample.
constexpr int SINK_BYTES_PER_STEP = 904 * 4;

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
	long step = 0;
	bool between_steps = true;
	std::vector<eKeyEvent> keys;
	std::deque<SDL_Event> due;

	void (*callback)(void*, Uint8*, int) = nullptr;
	void* userdata = nullptr;
	bool playing = false;
	Uint8 sink[SINK_BYTES_PER_STEP];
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
	if(d.steps_left >= 0 && d.step > d.steps_left)
	{
		SDL_Event e = {};
		e.type = SDL_QUIT;
		d.due.push_back(e);
	}
}
} // namespace

extern "C" {
int SDL_PollEvent(SDL_Event* event)
{
	static const auto real = Real<int (*)(SDL_Event*)>("SDL_PollEvent");
	eDriver& d = Driver();
	if(d.between_steps)
		BeginStep(d);
	d.between_steps = false;
	if(!d.due.empty())
	{
		if(event)
			*event = d.due.front();
		d.due.pop_front();
		return 1;
	}
	const int got = real(event);
	d.between_steps = got == 0;
	return got;
}

int SDL_Flip(SDL_Surface* screen)
{
	static const auto real = Real<int (*)(SDL_Surface*)>("SDL_Flip");
	eDriver& d = Driver();
	if(d.step == d.shot_step)
	{
		static const auto from_file = Real<SDL_RWops* (*)(const char*, const char*)>("SDL_RWFromFile");
		static const auto save = Real<int (*)(SDL_Surface*, SDL_RWops*, int)>("SDL_SaveBMP_RW");
		if(save(screen, from_file(d.shot_file.c_str(), "wb"), 1) != 0)
			std::fprintf(stderr, "SdlFrameDriver: cannot write %s\n", d.shot_file.c_str());
	}
	return real(screen);
}

int SDL_OpenAudio(SDL_AudioSpec* desired, SDL_AudioSpec* obtained)
{
	eDriver& d = Driver();
	d.callback = desired->callback;
	d.userdata = desired->userdata;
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
	eDriver& d = Driver();
	if(d.playing && d.callback)
	{
		d.callback(d.userdata, d.sink, SINK_BYTES_PER_STEP);
		if(d.sound)
			std::fwrite(d.sink, 1, SINK_BYTES_PER_STEP, d.sound), std::fflush(d.sound);
	}
}

void SDL_CloseAudio(void)
{
	eDriver& d = Driver();
	d.playing = false;
	if(d.sound)
		std::fclose(d.sound);
	d.sound = nullptr;
}
}
