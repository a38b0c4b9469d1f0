#include "ui/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace xIo
{
eAtomicFile::eAtomicFile(const char* name) : target(name)
{
	std::vector<char> tmpl(target.begin(), target.end());
	const char suffix[] = ".tmpXXXXXX";
	tmpl.insert(tmpl.end(), suffix, suffix + sizeof(suffix)); // with the terminating zero
	const int fd = mkstemp(tmpl.data());
	if(fd < 0)
		return;
	temp = tmpl.data();
	fchmod(fd, TargetMode());
	file = fdopen(fd, "wb");
	if(!file)
	{
		close(fd);
		Discard();
	}
}

// The replacement keeps the mode of the file it replaces; a new file gets the usual
// permissions under the process's umask (mkstemp alone would make it private).
mode_t eAtomicFile::TargetMode() const
{
	struct stat st;
	if(stat(target.c_str(), &st) == 0)
		return st.st_mode & 07777;
	// The umask can only be read by setting it, so it is put back at once. With 022 a new file
	// gets 0644.
	const mode_t mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}

eAtomicFile::~eAtomicFile()
{
	Discard();
}

bool eAtomicFile::Commit()
{
	if(!file)
		return false;
	const bool written = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
	const bool closed = std::fclose(file) == 0;
	file = nullptr;
	if(!written || !closed || std::rename(temp.c_str(), target.c_str()) != 0)
	{
		Discard();
		return false;
	}
	temp.clear();
	return true;
}

void eAtomicFile::Discard()
{
	if(file)
		std::fclose(file);
	file = nullptr;
	if(!temp.empty())
		std::remove(temp.c_str());
	temp.clear();
}
} // namespace xIo
