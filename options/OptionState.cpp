/*
 * Builds a snapshot's path from the last file's name: the stem is kept, a slot suffix and the
 * current format's extension follow it, and StateFilePath completes the path. Both name methods go
 * through StateFileName, which returns null when it can make no name; NoStateFileName repeats its
 * first tests in the same order to give the reason.
 */
#include "options/OptionState.h"

#include <cstdio>
#include <cstring>

#include "io/Path.h"
#include "options/MachineOptions.h"
#include "options/OptionStateFolder.h"
#include "options/OptionStateFormat.h"

namespace xPlatform
{
namespace
{
constexpr size_t NAME_SIZE = 1024;
} // namespace

namespace
{
// Where the stem of the last file ends (its last '.' after the last separator), or 0 when
// it has no extension there.
size_t StemEnd(const char* last, size_t n)
{
	// The result is one past the '.', so 0 can mean none: "a/b.tap" gives 4, "a.b/c" stops at the
	// separator and gives 0.
	size_t dot = n;
	while(dot > 0 && !xIo::IsSeparator(last[dot - 1]) && last[dot - 1] != '.')
		--dot;
	return dot > 0 && last[dot - 1] == '.' ? dot : 0;
}
} // namespace

const char* eOptionState::SnapshotName() const
{
	return StateFileName("");
}

const char* SlotFileName(int slot)
{
	char suffix[8] = "";
	// Slot 1 adds no suffix, so it shares its file with SnapshotName().
	if(slot != 1)
		std::snprintf(suffix, sizeof(suffix), "-%d", slot);
	return StateFileName(suffix);
}

const char* StateFileName(const char* suffix)
{
	// The next call overwrites the returned text, whichever method makes it.
	static char name[NAME_SIZE];
	const char* last = OpLastFile();
	const size_t n = std::strlen(last);
	if(n == 0 || xIo::IsSeparator(last[n - 1]))
		return nullptr;
	const size_t dot = StemEnd(last, n);
	if(dot == 0)
		return nullptr;
	size_t start = dot - 1;
	while(start > 0 && !xIo::IsSeparator(last[start - 1]))
		--start;
	const size_t stem = dot - 1 - start;
	const size_t more = std::strlen(suffix);
	char extension[8];
	std::snprintf(extension, sizeof(extension), ".%s", OpStateFormat());
	// Counts the terminating null, which the last memcpy brings along.
	const size_t extension_size = std::strlen(extension) + 1;
	if(stem + more + extension_size > NAME_SIZE)
		return nullptr;
	char file[NAME_SIZE];
	std::memcpy(file, last + start, stem);
	std::memcpy(file + stem, suffix, more);
	std::memcpy(file + stem + more, extension, extension_size);
	return StateFilePath(last, file, name, NAME_SIZE) ? name : nullptr;
}

const char* NoStateFileName()
{
	const char* last = OpLastFile();
	const size_t n = std::strlen(last);
	if(n == 0 || xIo::IsSeparator(last[n - 1]))
		return "no file has been opened yet";
	if(StemEnd(last, n) == 0)
		return "the last file's name has no extension to replace";
	return "the last file's name is too long for a snapshot";
}
} // namespace xPlatform
