#include "tape/Tape.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tape/CswImage.h"
#include "tape/TapImage.h"
#include "tape/TzxImage.h"
#include "z80/Z80.h"

using xTape::ePulseStream;

bool eTape::Open(const char* type, const void* data, size_t size, eLoadError* why)
{
	if(type && !std::strcmp(type, "tap"))
		return Parse("tap", xTape::ParseTap, data, size, why);
	if(type && !std::strcmp(type, "tzx"))
		return Parse("tzx", xTape::ParseTzx, data, size, why);
	if(type && !std::strcmp(type, "csw"))
		return Parse("csw", xTape::ParseCsw, data, size, why);
	eLoadError own;
	Fail(why ? why : &own, "unknown tape image type \"%s\"", type ? type : "");
	if(!why)
		std::fprintf(stderr, "tape: %s\n", own.c_str());
	return false;
}

bool eTape::Parse(const char* type, eParser parser, const void* data, size_t size, eLoadError* why)
{
	// The image is built aside: a refused file leaves the tape that was there, playing or not.
	ePulseStream parsed;
	eLoadError own;
	eLoadError* reason = why ? why : &own;
	if(!parser(parsed, data, size, reason))
	{
		if(!why)
			std::fprintf(stderr, "tape: %s image: %s\n", type, own.c_str());
		return false;
	}
	Clear();
	stream = std::move(parsed);
	return true;
}
void eTape::Clear()
{
	ClearStepHook();
	stream.Clear();
	next_edge = NEVER;
	level = -1;
	play_pos = play_end = nullptr;
	current_block = 0;
}

void eTape::ClearStepHook()
{
	// Init runs while the machine is being built, before the processor exists.
	if(xZ80::eZ80* cpu = vazeze ? vazeze->CPU() : nullptr)
		cpu->step_hook = nullptr;
}

void eTape::Init()
{
	Clear();
}

void eTape::Reset()
{
	Stop();
	current_block = 0;
}

void eTape::Start()
{
	if(!Inserted())
		return;
	const byte* begin = stream.Data();
	play_pos = begin + (stream.BlockCount() ? stream.BlockStart(current_block) : 0);
	play_end = begin + stream.Size();
	next_edge = FrameStartTime();
	level = -1;
}

void eTape::Stop()
{
	if(Started())
	{
		const size_t pos = size_t(play_pos - stream.Data());
		current_block = play_pos >= play_end ? 0 : stream.BlockAt(pos);
	}
	next_edge = NEVER;
	level = -1;
	ClearStepHook();
	play_pos = play_end = nullptr;
}

bool eTape::TakeEdge(std::uint64_t frame_start, dword tact)
{
	// Only edges of the current frame sound; they sound at the time of the read.
	if(std::int32_t(dword(next_edge) - dword(frame_start)) >= 0)
	{
		const int sound = level ? SOUND_LEVEL : 0;
		eDeviceSound::Update(tact, sound, sound);
	}
	level = ~level;
	if(play_pos >= play_end)
	{
		Stop();
		return false;
	}
	const dword length = stream.Length(*play_pos++);
	if(length == ePulseStream::STOP_MARKER)
	{
		Stop();
		return false;
	}
	next_edge += length;
	return true;
}
