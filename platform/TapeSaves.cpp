#include "platform/TapeSaves.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "base/Report.h"
#include "io/AtomicFile.h"
#include "io/FileBytes.h"
#include "io/Path.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "tape/Tape.h"
#include "tape/TapeSave.h"
#include "z80/Z80.h"

namespace xPlatform
{
namespace
{
// The file with the block appended, or false with the reason.
bool Append(const std::string& name, const std::vector<byte>& block, std::vector<byte>* file, eLoadError* why)
{
	xIo::eFileBytes old;
	eLoadError reason;
	if(old.Read(name.c_str(), xIo::MAX_FILE_SIZE, &reason))
		file->assign(old.Data(), old.Data() + old.Size());
	else if(!old.Missing())
		return Fail(why, "%s", reason.c_str());
	if(block.size() > 0xFFFF)
		return Fail(why, "a block of %zu bytes is longer than a TAP block can be", block.size());
	file->push_back(byte(block.size()));
	file->push_back(byte(block.size() >> 8));
	file->insert(file->end(), block.begin(), block.end());
	xIo::eAtomicFile out(name.c_str());
	if(!out.File())
		return Fail(why, "no file can be created in its folder: %s", out.Error());
	if(std::fwrite(file->data(), 1, file->size(), out.File()) != file->size())
		return Fail(why, "writing failed: %s", std::strerror(errno));
	return out.Commit(why);
}
// Whether the TAP file's last block (of `last` bytes) comes right after a header block.
bool FollowsHeader(const std::vector<byte>& file, size_t last)
{
	constexpr size_t HEADER_BLOCK = 2 + 19;
	const size_t end = file.size() - 2 - last;
	return end >= HEADER_BLOCK && file[end - HEADER_BLOCK] == 19 && file[end - HEADER_BLOCK + 1] == 0 &&
		file[end - HEADER_BLOCK + 2] == 0;
}
} // namespace

std::string TapeSaveFile()
{
	const std::string last = OpLastFile();
	const size_t slash = last.find_last_of("/\\");
	const size_t dot = last.find_last_of('.');
	const bool has_extension = !last.empty() && dot != std::string::npos && (slash == std::string::npos || dot > slash);
	if(has_extension && !strcasecmp(last.c_str() + dot, ".tap"))
		return last;
	if(last.empty() || (slash != std::string::npos && slash + 1 == last.size()))
		return "zorvexa-saves.tap";
	return (has_extension ? last.substr(0, dot) : last) + "-saves.tap";
}

namespace
{
// Out of line: most frames end far from SA-BYTES, and the test of that is all they cost.
[[gnu::noinline]] void SaveTapeBlock(eVazeze& machine)
{
	std::vector<byte> block;
	if(!TakeTapeSave(machine.CPU(), machine.Memory(), &block))
		return;
	const std::string name = TapeSaveFile();
	std::vector<byte> file;
	eLoadError why;
	if(!Append(name, block, &file, &why))
	{
		ReportError("the block saved to tape is lost: %s: %s", xIo::BaseName(name.c_str()), why.c_str());
		return;
	}
	// The tape stands at the new block, or at the header saved just before it, so that a
	// LOAD finds the two as the ROM saved them.
	eTape* tape = machine.Device<eTape>(DEVICE_TAPE);
	if(tape->Open("tap", file.data(), file.size(), &why))
		tape->Select(tape->BlockCount() - (block[0] != 0 && FollowsHeader(file, block.size()) ? 2 : 1));
	ReportNotice("saved to tape: %s", xIo::BaseName(name.c_str()));
}
} // namespace

void SaveTapeBlocks(eVazeze& machine)
{
	if(MaySaveAt(machine.CPU()->pc))
		SaveTapeBlock(machine);
}
} // namespace xPlatform
