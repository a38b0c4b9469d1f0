/*
 * Picks the parser or writer for a snapshot type and moves states between file bytes and the
 * machine. Loading fills a local state first and touches the machine only once parsing has
 * succeeded. Storing runs the other way: the state is captured, encoded into one buffer and
 * written through an atomic file that is committed last.
 */
#include "snapshot/Snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "machine/Vazeze.h"
#include "snapshot/SnaFile.h"
#include "snapshot/State.h"
#include "snapshot/SzxFile.h"
#include "snapshot/Z80File.h"
#include "io/AtomicFile.h"

namespace xSnapshot
{
bool Parse(const char* type, const void* data, size_t size, eState* state, eLoadError* why)
{
	const byte* bytes = static_cast<const byte*>(data);
	// A null pointer with size 0 gets past this test, so a parser must check the size before it
	// reads.
	if(!data && size)
		return Fail(why, "no data");
	if(type && !std::strcmp(type, "sna"))
		return ParseSna(bytes, size, state, why);
	if(type && !std::strcmp(type, "z80"))
		return ParseZ80(bytes, size, state, why);
	if(type && !std::strcmp(type, "szx"))
	{
		eSzx szx;
		if(!ParseSzx(bytes, size, &szx, why))
			return false;
		*state = szx.state;
		return true;
	}
	return Fail(why, "not a snapshot type");
}

const char* TypeOfName(const char* path)
{
	const char* dot = std::strrchr(path, '.');
	// The text from the last dot decides, in either letter case: GAME.SZX gives szx, while
	// game.szx.bak gives sna.
	return dot && !strcasecmp(dot, ".szx") ? "szx" : "sna";
}

bool Load(eVazeze* vazeze, const char* type, const void* data, size_t size, eLoadError* why)
{
	if(type && !std::strcmp(type, "szx"))
	{
		eSzx szx;
		if(!data && size)
			return Fail(why, "no data");
		if(!ParseSzx(static_cast<const byte*>(data), size, &szx, why))
			return false;
		ApplySzx(vazeze, szx);
		return true;
	}
	eState state;
	if(!Parse(type, data, size, &state, why))
		return false;
	Restore(vazeze, state);
	return true;
}

void Restore(eVazeze* vazeze, const eState& state)
{
	vazeze->Reset();
	// Apply sends port writes stamped with the processor's T-state, so the devices' frame is
	// started before it.
	vazeze->Devices().FrameStart();
	state.Apply(vazeze);
	vazeze->CloseFrame();
}

bool Store(eVazeze* vazeze, const char* path, eLoadError* why)
{
	std::vector<byte> image;
	if(!std::strcmp(TypeOfName(path), "szx"))
	{
		eSzx szx;
		if(!CaptureSzx(vazeze, &szx, why))
			return false;
		image = WriteSzx(szx);
	}
	else
	{
		eState state;
		if(!CaptureSna(vazeze, &state, why))
			return false;
		image = WriteSna(state);
	}
	xIo::eAtomicFile file(path, xIo::eAtomicFile::NO_LINKS);
	if(!file.File())
		return Fail(why, "%s", file.Error());
	if(std::fwrite(image.data(), 1, image.size(), file.File()) != image.size())
		return Fail(why, "writing failed: %s", std::strerror(errno));
	return file.Commit(why);
}
} // namespace xSnapshot
