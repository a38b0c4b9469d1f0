#include "tape/Tape.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/Report.h"
#include "board/Rom.h"
#include "tape/CswImage.h"
#include "tape/PulseSource.h"
#include "tape/PzxImage.h"
#include "tape/TapImage.h"
#include "tape/TzxImage.h"

using xTape::eTapeImage;
using xTape::ePulseSource;

namespace
{
using eParser = bool (*)(eTapeImage&, const void*, size_t, eLoadError*);

struct eFormat
{
	const char* type;
	eParser parse;
};

constexpr eFormat formats[] = {
	{"tap", xTape::ParseTap},
	{"tzx", xTape::ParseTzx},
	{"csw", xTape::ParseCsw},
	{"pzx", xTape::ParsePzx},
};
} // namespace

eTape::eTape(const eTactClock* clock, const eRom* rom) : clock(clock), rom(rom)
{
}

// Defined here because the header only declares ePulseSource, and unique_ptr needs the whole type
// to delete it.
eTape::~eTape() = default;

bool eTape::Open(const char* type, const void* data, size_t size, eLoadError* why)
{
	eLoadError own;
	eLoadError* reason = why ? why : &own;
	const eFormat* format = nullptr;
	for(const eFormat& f : formats)
	{
		if(type && !std::strcmp(type, f.type))
			format = &f;
	}
	// The image is built aside: a refused file leaves the tape that was there, playing or not.
	auto parsed = std::make_unique<eTapeImage>();
	bool ok = format != nullptr;
	if(!format)
		Fail(reason, "unknown tape image type \"%s\"", type ? type : "");
	else if(!(ok = format->parse(*parsed, data, size, reason)))
		Fail(reason, "%s image: %s", format->type, std::string(reason->text).c_str());
	if(!ok)
	{
		if(!why)
			std::fprintf(stderr, "tape: %s\n", own.c_str());
		return false;
	}
	if(!parsed->skipped.empty())
		std::fprintf(stderr, "tape: %s image: %s\n", format->type, parsed->skipped.c_str());
	Stop();
	source.reset();
	stream.Clear();
	image = std::move(parsed);
	times = xTape::eTapeTimes::Measure(*image);
	current_block = 0;
	return true;
}

void eTape::Init()
{
	Stop();
	source.reset();
	stream.Clear();
	image.reset();
	times = {};
	current_block = 0;
}

void eTape::Reset()
{
	Stop();
	current_block = 0;
}

void eTape::FrameEnd(dword tacts)
{
	// A read in this frame took every edge due before it: only a tape that nothing read
	// has edges due before the frame, and they make no sound.
	// (A stopped tape has no edge to come.)
	if(edge_tact < 0) [[unlikely]]
		PlayUnread();
	else
		unread_frames = 0;
	eDeviceSound::FrameEnd(tacts);
}

void eTape::PlayUnread()
{
	++unread_frames;
	Advance(0);
}

void eTape::Start()
{
	if(!Inserted())
		return;
	const size_t first = image->RecordCount() ? image->RecordBlock(current_block) : 0;
	stream.Clear();
	source = std::make_unique<ePulseSource>(*image, first, Machine48k());
	play_pos = stream.Data();
	Refill();
	start_block = current_block;
	played = 0;
	unread_frames = 0;
	NextEdgeAt(FrameStartTime());
	ear = EAR_HIGH;
	Moved(true);
}

bool eTape::Machine48k() const
{
	return rom && rom->Mode48k();
}

void eTape::Refill()
{
	size_t pos = size_t(play_pos - stream.Data());
	if(pos >= DROP_AFTER)
	{
		stream.Drop(pos);
		pos = 0;
	}
	// Ready ahead: the rest of the block being played and the whole next one, at least
	// CHUNK pulses, or LOOKAHEAD when blocks are longer. What the ROM reads as one block
	// may be several blocks of the image (a tone, sync pulses and pure data) with group
	// marks and a pause between it and the block before: RECORDS_AHEAD of them are ready.
	auto enough = [&] {
		const size_t ahead = stream.Size() - pos;
		size_t first;
		return ahead >= LOOKAHEAD + CHUNK
			|| (ahead >= CHUNK && stream.ChangesAfter(pos, RECORDS_AHEAD, &first) >= RECORDS_AHEAD);
	};
	while(!source->Done() && !enough())
		source->Fill(stream, stream.Size() + CHUNK);
	play_pos = stream.Data() + pos;
	play_end = stream.Data() + stream.Size();
	if(source->Done())
	{
		refill_at = play_end;
		return;
	}
	// More is needed when playing enters the next block, or when what is ready runs low.
	size_t next_block;
	const int changes = stream.ChangesAfter(pos, RECORDS_AHEAD, &next_block);
	const size_t low = std::min(stream.Size() - pos, changes >= RECORDS_AHEAD ? CHUNK / 2 : LOOKAHEAD);
	refill_at = stream.Data() + std::min(next_block, stream.Size() - low);
}

void eTape::Skip(const byte* to)
{
	for(const byte* p = play_pos; p < to; ++p)
	{
		const dword length = stream.Length(*p);
		played += length == xTape::ePulseStream::STOP_MARKER ? 0 : length;
	}
	play_pos = to;
	if(play_pos >= refill_at)
		Refill();
}

void eTape::SkipToEdge(const byte* to, bool high, int tact)
{
	Skip(to);
	const byte level = high ? EAR_HIGH : 0;
	if(ear != level)
	{
		Sound(dword(tact), ear ? SOUND_LEVEL : -SOUND_LEVEL);
		ear = level;
	}
	if(play_pos >= play_end)
		return;
	const dword length = stream.Length(*play_pos);
	if(length == xTape::ePulseStream::STOP_MARKER)
		return;
	NextEdgeAt(next_edge + length);
	Skip(play_pos + 1);
}

int eTape::CurrentBlock() const
{
	if(!Started())
		return current_block;
	return stream.RecordAt(size_t(play_pos - stream.Data()));
}

void eTape::Stop()
{
	if(Started())
		current_block = play_pos >= play_end && source->Done() ? 0 : CurrentBlock();
	NextEdgeAt(NEVER);
	ear = EAR_HIGH;
	play_pos = play_end = refill_at = nullptr;
	// Silent while stopped; the change takes effect where the sound stands.
	Sound(0, 0);
	Moved(false);
}

void eTape::Select(int block)
{
	Stop();
	// The inner max keeps the upper limit at 0 without a tape, as std::clamp needs limits in
	// order.
	current_block = std::clamp(block, 0, std::max(BlockCount() - 1, 0));
}

eTapeStatus eTape::Status() const
{
	eTapeStatus s;
	s.inserted = Inserted();
	s.playing = Started();
	s.blocks = BlockCount();
	s.block = CurrentBlock();
	if(s.inserted)
		s.permille = Started() ? times.Permille(start_block, played) : times.Permille(current_block, 0);
	return s;
}

void eTape::End()
{
	if(source->CutShort())
		ReportError("the tape stopped: it would play on without end (a loop, or hours of signal)");
	Stop();
}

eTape::ePosition eTape::Position() const
{
	ePosition p;
	p.block = CurrentBlock();
	p.playing = Started();
	return p;
}

void eTape::Position(const ePosition& p)
{
	Select(p.block);
	if(p.playing && Inserted())
		Start();
}

bool eTape::TakeEdge(std::uint64_t frame_start, dword tact)
{
	// Only edges of the current frame sound; they sound at the time of the read.
	if(std::int32_t(dword(next_edge) - dword(frame_start)) >= 0)
		Sound(tact, ear ? SOUND_LEVEL : -SOUND_LEVEL);
	ear ^= EAR_HIGH;
	if(play_pos >= refill_at)
		Refill();
	if(play_pos >= play_end)
	{
		End();
		return false;
	}
	const dword length = stream.Length(*play_pos++);
	if(length == xTape::ePulseStream::STOP_MARKER)
	{
		Stop();
		return false;
	}
	NextEdgeAt(next_edge + length);
	played += length;
	return true;
}
