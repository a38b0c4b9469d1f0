/*
 * Walks a folder with readdir and asks stat about each entry as it is reached. The constructor
 * already loads the first entry, so Valid can be tested at once. Name, IsDir and IsFile describe
 * the current entry and need Valid to be true.
 */
#include "ui/FileSelect.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "io/Io.h"

namespace xIo
{
class eFileSelectI
{
public:
	explicit eFileSelectI(const char* folder) : path(folder), dir(opendir(folder))
	{
		std::memset(&st, 0, sizeof(st));
		Next();
	}
	~eFileSelectI()
	{
		if(dir)
			closedir(dir);
	}
	void Next()
	{
		entry = dir ? readdir(dir) : nullptr;
		FillStat();
	}
	void FillStat()
	{
		if(!dir || !entry)
			return;
		// Zeroed first, so that a return below leaves a mode that is neither folder nor file, not
		// the previous entry's.
		std::memset(&st, 0, sizeof(st));
		char full[MAX_PATH_LEN];
		const int n = std::snprintf(full, sizeof(full), "%s%s", path, entry->d_name);
		if(n < 0 || n >= int(sizeof(full)))
			return;
		if(stat(full, &st) != 0)
			std::memset(&st, 0, sizeof(st));
	}

	const char* path;
	DIR* dir;
	dirent* entry = nullptr;
	struct stat st;
};

eFileSelect::eFileSelect(const char* folder) : impl(new eFileSelectI(folder)) {}

eFileSelect::~eFileSelect()
{
	delete impl;
}

bool eFileSelect::Valid() const
{
	return impl->dir && impl->entry;
}

const char* eFileSelect::Name() const
{
	return impl->entry->d_name;
}

bool eFileSelect::IsDir() const
{
	return S_ISDIR(impl->st.st_mode);
}

bool eFileSelect::IsFile() const
{
	return S_ISREG(impl->st.st_mode);
}

void eFileSelect::Next()
{
	impl->Next();
}
} // namespace xIo
