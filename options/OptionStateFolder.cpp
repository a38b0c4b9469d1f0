/*
 * Works out where a file belonging to a game goes and creates the folder it needs. StateFilePath
 * only composes text and never touches the disk, so a caller about to write runs MakeStateFolder
 * on the result first. Both ask InFolder, so the option must not change between the two calls.
 */
#include "options/OptionStateFolder.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "io/Path.h"
#include "options/OptionInt.h"

namespace xPlatform
{
const char STATE_FOLDER[] = "zorvexa";

namespace
{
class eOptionStateFolder : public xOptions::eOptionInt
{
public:
	// In the options file only: the menu has no room left on a 240-line screen.
	eOptionStateFolder() : eOptionInt(0, false, true) {}
	const char* Name() const override { return "state files"; }
	int Order() const override { return 13; } // after "state format"
	const char* const* Values() const override
	{
		static const char* const values[] = {"in zorvexa/", "beside the game", nullptr};
		return values;
	}
	void Change(bool next) override { eOptionInt::Change(0, 2, next); }
} op_state_folder;

bool InFolder()
{
	return op_state_folder.Get() == 0;
}
} // namespace

bool StateFilePath(const char* game, const char* file, char* out, size_t size)
{
	const size_t folder = xIo::FolderLength(game);
	// The array's terminating zero is counted in place of the separator: /games/jet.tap with
	// jet.sna needs 7 + 8 + 8 = 23 bytes.
	const size_t sub = InFolder() ? sizeof(STATE_FOLDER) : 0; // the name and its '/'
	const size_t rest = std::strlen(file) + 1;
	if(folder + sub + rest > size)
		return false;
	std::memmove(out, game, folder);
	if(sub)
	{
		std::memcpy(out + folder, STATE_FOLDER, sub - 1);
		out[folder + sub - 1] = folder ? game[folder - 1] : '/'; // the game's own separator
	}
	std::memmove(out + folder + sub, file, rest);
	return true;
}

bool MakeStateFolder(const char* path, eLoadError* why)
{
	if(!InFolder())
		return true;
	const size_t folder = xIo::FolderLength(path);
	// A length of 0 or 1 leaves no folder name once the separator is cut off.
	if(folder < 2)
		return true;
	std::string name(path, folder - 1);
	if(mkdir(name.c_str(), 0777) == 0)
		return true;
	// Saved at once, since lstat may overwrite errno.
	const int error = errno;
	struct stat st;
	// lstat does not follow links, so even a link to a folder is refused.
	if(error == EEXIST && lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
		return true;
	if(error == EEXIST)
		return Fail(why, "%s is in the way and is not a folder", xIo::BaseName(name.c_str()));
	return Fail(why, "the folder %s cannot be made: %s", xIo::BaseName(name.c_str()), std::strerror(error));
}
} // namespace xPlatform
