/*
 * Feeds a recording's port values to the running machine and ends its frames by fetch count.
 * PlayRzx parses the file, loads the snapshot and calls Start, which claims the ports and sets the
 * processor's fetch limit; PortRead then hands out values while CloseFrame checks each finished
 * frame and sets the next limit. `playing` stops the answers at once, but `claimed` holds until
 * FrameEnd or Reset calls Release, which has the port tables rebuilt.
 */
#include "snapshot/RzxReplay.h"

#include <cstdarg>
#include <cstdio>

#include "base/Report.h"
#include "machine/Vazeze.h"
#include "snapshot/Snapshot.h"
#include "z80/Z80.h"

namespace xSnapshot
{
namespace
{
constexpr size_t PROGRESS_EVERY = 50; // frames: a second of play
}

void eRzxReplay::Start(eRzx recording)
{
	rzx = std::move(recording);
	frame = 0;
	read = 0;
	frame_start = cpu->Fetches();
	out_of_step.clear();
	playing = claimed = true;
	// Must follow the setting of `claimed`, which DecodeRead reports for every port.
	devices->Init();
	ReportNotice("recording: %zu frames", rzx.frames.size());
	if(rzx.frames.empty())
		playing = false; // ends at the frame's end
	else
	{
		cpu->fetch_owner = this;
		cpu->fetch_limit = frame_start + rzx.frames[0].fetches;
		cpu->on_fetch_limit = FrameReached;
	}
}

void eRzxReplay::StopFrames()
{
	// A hook that belongs to another owner is left alone, and a second call does nothing.
	if(cpu->fetch_owner != this)
		return;
	cpu->on_fetch_limit = nullptr;
	cpu->fetch_owner = nullptr;
}

void eRzxReplay::Release()
{
	StopFrames();
	playing = claimed = false;
	devices->Init();
}

void eRzxReplay::Reset()
{
	if(claimed)
		Release();
}

void eRzxReplay::Lose(const char* format, ...)
{
	char text[200];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	char where[260];
	std::snprintf(where, sizeof(where), "the recording went out of step at frame %zu: %s", frame + 1, text);
	out_of_step = where;
	playing = false; // the tables follow at the frame's end; until then reads pass untouched
	StopFrames();
}

void eRzxReplay::FrameReached(void* self)
{
	static_cast<eRzxReplay*>(self)->CloseFrame();
}

void eRzxReplay::CloseFrame()
{
	const eRzxFrame& f = rzx.frames[frame];
	const dword fetched = cpu->Fetches() - frame_start;
	if(read < f.reads)
		return Lose("it ended after %u fetches with %u of its %u port reads left", fetched, f.reads - read, f.reads);
	// With a count of 100, a two-fetch instruction begun after 99 fetches ends at 101, so the
	// interrupt has no place at 100.
	if(fetched != f.fetches)
		return Lose("its %u fetches end inside an instruction, which ends at %u", f.fetches, fetched);
	frame_start += fetched;
	read = 0;
	if(++frame == rzx.frames.size())
	{
		// `frame` is now one past the last index, and PortRead must not use it.
		playing = false;
		StopFrames();
		return;
	}
	cpu->fetch_limit = frame_start + rzx.frames[frame].fetches;
}

void eRzxReplay::PortRead(word, byte* value, int)
{
	if(!playing)
		return;
	const eRzxFrame& f = rzx.frames[frame];
	// On a read too many `*value` keeps what it held on entry.
	if(read >= f.reads)
		return Lose("it asks for more than its %u port reads", f.reads);
	*value = rzx.Values(f)[read++];
}

void eRzxReplay::FrameEnd(dword)
{
	if(!claimed)
		return;
	if(playing)
	{
		if(frame % PROGRESS_EVERY == 0)
			ReportNotice("recording: frame %zu of %zu", frame + 1, rzx.frames.size());
		return;
	}
	Release();
	if(!out_of_step.empty())
		ReportError("%s", out_of_step.c_str());
	else
		ReportNotice("recording ended");
}

bool PlayRzx(eVazeze* vazeze, const void* data, size_t size, eLoadError* why)
{
	eRzx rzx;
	if(!data && size)
		return Fail(why, "no data");
	if(!ParseRzx(static_cast<const byte*>(data), size, &rzx, why))
		return false;
	// Comes before Start because loading a snapshot resets the machine, and Reset would end a
	// replay already begun.
	if(!Load(vazeze, rzx.snapshot_type.c_str(), rzx.snapshot.data(), rzx.snapshot.size(), why))
		return false;
	eRzxReplay* replay = ReplayOf(vazeze);
	if(!replay)
	{
		replay = new eRzxReplay(vazeze->CPU(), &vazeze->Devices());
		if(!vazeze->Devices()._Add(DEVICE_REPLAY, replay))
		{
			delete replay;
			return Fail(why, "the machine has no room for the recording's player");
		}
	}
	replay->Start(std::move(rzx));
	return true;
}

eRzxReplay* ReplayOf(eVazeze* vazeze)
{
	return vazeze->Device<eRzxReplay>(DEVICE_REPLAY);
}
} // namespace xSnapshot
