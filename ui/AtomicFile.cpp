#include "ui/AtomicFile.h"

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
	file = fdopen(fd, "wb");
	if(!file)
	{
		close(fd);
		Discard();
	}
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
