#pragma once
// eAtomicFile: writes a file so that the target is either the complete new file or left
// as it was. The bytes go to a temporary file in the target's folder; Commit flushes it to
// the disk and renames it over the target, CommitNew moves it to a name that must not
// exist yet (a new picture never replaces one). Without a successful commit the temporary
// file is removed and the target is untouched, so a full disk or a failing write never
// costs the user the previous file. A target that is a symbolic link is followed: the file
// it points to is replaced and the link stays.
//
// Temporary files are named `<target>.zorvexa-tmp-<pid>-XXXXXX`. One that a killed run
// left behind is removed by RemoveStale at the next start; a file of a process that still
// runs is left alone.
//
//   xIo::eAtomicFile f(name);
//   if(!f.File() || fwrite(..., f.File()) != n || !f.Commit(&why)) ... failed, old file intact

#include <sys/types.h>

#include <cstdio>
#include <string>

#include "base/LoadError.h"

namespace xIo
{
class eAtomicFile
{
public:
	explicit eAtomicFile(const char* target);
	~eAtomicFile();
	eAtomicFile(const eAtomicFile&) = delete;
	eAtomicFile& operator=(const eAtomicFile&) = delete;

	// The open temporary file, or null when it could not be created (Error() says why).
	FILE* File() const { return file; }
	const char* Error() const { return error.c_str(); }
	// Flushes, closes and renames over the target; false (and nothing replaced) on any error.
	bool Commit(eLoadError* why = nullptr);

	// What CommitNew did.
	enum eNew
	{
		NEW_STORED,	 // the file now has the name
		NEW_NAME_TAKEN, // a file of that name exists; the temporary file is kept for another
		NEW_FAILED,	 // nothing stored; the temporary file is gone
	};
	// Flushes and closes (once) and gives the file `name` unless that name exists.
	eNew CommitNew(const char* name, eLoadError* why = nullptr);

	// Removes the temporary files of runs that no longer exist from `folder` ("" is the
	// working directory); returns how many went.
	static int RemoveStale(const char* folder);
	// The file a chain of symbolic links from `name` ends at: the name itself when it is no
	// link or does not exist yet.
	static std::string Target(const char* name);

private:
	bool Finish(eLoadError* why);
	void Discard();
	mode_t TargetMode() const;

	std::string target; // symbolic links followed
	std::string temp;
	std::string error;
	FILE* file = nullptr;
	bool finished = false;
};

// Whether a file name is one of eAtomicFile's temporary files (of any process).
bool IsTemporaryName(const char* name);
} // namespace xIo
