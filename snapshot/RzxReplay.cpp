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
	seen_ints = cpu->accepted_ints;
	out_of_step.clear();
	playing = claimed = true;
	devices->Init();
	ReportNotice("recording: %zu frames", rzx.frames.size());
}

void eRzxReplay::Release()
{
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
}

// The processor accepts one interrupt a frame at most and the machine's frame end closes
// frames, so at most one has ended since the last call: at int_fetches.
void eRzxReplay::CloseFrames()
{
	if(!playing || seen_ints == cpu->accepted_ints)
		return;
	seen_ints = cpu->accepted_ints;
	const eRzxFrame& f = rzx.frames[frame];
	const dword fetched = cpu->int_fetches - frame_start;
	if(read < f.reads)
		return Lose("it ended after %u fetches with %u of its %u port reads left", fetched, f.reads - read, f.reads);
	if(fetched != f.fetches)
		return Lose("it ended after %u fetches, not the %u recorded", fetched, f.fetches);
	frame_start = cpu->int_fetches;
	read = 0;
	if(++frame == rzx.frames.size())
		playing = false;
}

void eRzxReplay::PortRead(word, byte* value, int)
{
	CloseFrames();
	if(!playing)
		return;
	const eRzxFrame& f = rzx.frames[frame];
	if(read >= f.reads)
		return Lose("it asks for more than its %u port reads", f.reads);
	*value = rzx.Values(f)[read++];
}

void eRzxReplay::FrameEnd(dword)
{
	if(!claimed)
		return;
	CloseFrames();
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
