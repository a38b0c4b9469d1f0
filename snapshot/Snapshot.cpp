#include "snapshot/Snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/Vazeze.h"
#include "snapshot/SnaFile.h"
#include "snapshot/State.h"
#include "snapshot/Z80File.h"
#include "ui/AtomicFile.h"
#include "z80/Z80.h"

namespace xSnapshot
{
namespace
{
bool Fail(const char* what, const char* name, const std::string& why)
{
	std::fprintf(stderr, "snapshot: cannot %s %s: %s\n", what, name, why.c_str());
	return false;
}
std::string SystemError(const char* doing)
{
	return std::string(doing) + ": " + std::strerror(errno);
}
} // namespace

bool Parse(const char* type, const void* data, size_t size, eState* state, std::string* error)
{
	const byte* bytes = static_cast<const byte*>(data);
	if(!data && size)
	{
		*error = "no data";
		return false;
	}
	if(type && !std::strcmp(type, "sna"))
		return ParseSna(bytes, size, state, error);
	if(type && !std::strcmp(type, "z80"))
		return ParseZ80(bytes, size, state, error);
	*error = "not a snapshot type";
	return false;
}

bool Load(eVazeze* vazeze, const char* type, const void* data, size_t size)
{
	eState state;
	std::string error;
	if(!Parse(type, data, size, &state, &error))
		return Fail("load", type ? type : "(no type)", error);
	Restore(vazeze, state);
	return true;
}

void Restore(eVazeze* vazeze, const eState& state)
{
	vazeze->Reset();
	eDevices& devices = vazeze->Devices();
	devices.FrameStart();
	state.Apply(vazeze);
	const xZ80::eZ80* cpu = vazeze->CPU();
	devices.FrameUpdate();
	devices.FrameEnd(dword(cpu->frame_length + cpu->t));
}

bool Store(eVazeze* vazeze, const char* path)
{
	eState state;
	std::string error;
	if(!CaptureSna(vazeze, &state, &error))
		return Fail("store", path, error);
	const std::vector<byte> image = WriteSna(state);
	xIo::eAtomicFile file(path);
	if(!file.File())
		return Fail("store", path, SystemError("no file can be created in its folder"));
	if(std::fwrite(image.data(), 1, image.size(), file.File()) != image.size())
		return Fail("store", path, SystemError("writing failed"));
	if(!file.Commit())
		return Fail("store", path, SystemError("the file could not be completed"));
	return true;
}
} // namespace xSnapshot
