#include "tape/Tape.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tape/CswImage.h"
#include "tape/TapImage.h"
#include "tape/TzxImage.h"
#include "z80/Z80.h"

using xTape::ePulseStream;

bool eTape::Open(const char* type, const void* data, size_t size)
{
	if(type && !std::strcmp(type, "tap"))
		return OpenTap(data, size);
	if(type && !std::strcmp(type, "tzx"))
		return OpenTzx(data, size);
	if(type && !std::strcmp(type, "csw"))
		return OpenCsw(data, size);
	std::fprintf(stderr, "tape: unknown image type \"%s\"\n", type ? type : "");
	return false;
}

bool eTape::OpenTap(const void* data, size_t size)
{
	return Parse("tap", xTape::ParseTap, data, size);
}

bool eTape::OpenTzx(const void* data, size_t size)
{
	return Parse("tzx", xTape::ParseTzx, data, size);
}

bool eTape::OpenCsw(const void* data, size_t size)
{
	return Parse("csw", xTape::ParseCsw, data, size);
}

bool eTape::Parse(const char* type, bool (*parser)(ePulseStream&, const void*, size_t, std::string*), const void* data,
	size_t size)
{
	Clear();
	std::string why;
	if(parser(stream, data, size, &why))
		return true;
	std::fprintf(stderr, "tape: %s image: %s\n", type, why.c_str());
	return false;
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

eTape::ePosition eTape::Position() const
{
	ePosition p;
	p.block = current_block;
	p.playing = Started();
	if(p.playing)
	{
		p.pulse = size_t(play_pos - stream.Data());
		p.edge_in = std::int64_t(next_edge - FrameStartTime());
		p.level = level;
	}
	return p;
}

void eTape::Position(const ePosition& p)
{
	Stop();
	current_block = p.block >= 0 && p.block < stream.BlockCount() ? p.block : 0;
	if(!p.playing || !Inserted() || p.pulse > stream.Size())
		return;
	play_pos = stream.Data() + p.pulse;
	play_end = stream.Data() + stream.Size();
	const std::int64_t at = std::int64_t(FrameStartTime()) + p.edge_in;
	next_edge = at > 0 ? std::uint64_t(at) : 0;
	level = p.level;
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
