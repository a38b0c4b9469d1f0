#pragma once
// eAtomicFile: writes a file so that the target is either the complete new file or left
// as it was. The bytes go to a temporary file in the target's folder; Commit flushes it to
// the disk and renames it over the target, CommitNew moves it to a name that must not
// exist yet (a new picture never replaces one). Without a successful commit the temporary
// file is removed and the target is untouched, so a full disk or a failing write never
// costs the user the previous file.
//
// Only a regular file is ever replaced: a folder, FIFO, socket or device at the target is
// refused with the reason in Error() (File() is null then). A symbolic link is followed
// once, and only to the user's own regular file in the same folder (a settings file
// linked to a copy beside it); any other link is refused, as is every link when the
// caller asks for NO_LINKS (state files, which another user may have planted a link for).
// The replacement keeps the owner, group and mode of the file it replaces.
//
// Temporary files are named `<target>.zorvexa-tmp-<pid>-XXXXXX`, the target's name
// shortened so that the whole fits the file system's name limit. Those of killed runs go
// when a folder is first written to in a run and after each store into it (RemoveStale);
// a file of a process that still runs is left alone.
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
	enum eLinks
	{
		OWN_LINK_BESIDE, // a link to the user's own regular file in the same folder is followed
		NO_LINKS,		 // a link at the target is refused
	};
	explicit eAtomicFile(const char* target, eLinks links = OWN_LINK_BESIDE);
	~eAtomicFile();
	eAtomicFile(const eAtomicFile&) = delete;
	eAtomicFile& operator=(const eAtomicFile&) = delete;

	// The open temporary file, or null when the target is refused or no temporary file
	// could be created (Error() says why).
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
	// Removes the stale temporary files beside `path` the first time this run asks for its
	// folder (a file the program may write is opened, a store is about to be made there).
	static void CleanBeside(const char* path);
	// The file a chain of symbolic links from `name` ends at: the name itself when it is no
	// link or does not exist yet.
	static std::string Target(const char* name);
	// The name of a temporary file for `target` of this process, before the random part:
	// `<folder>/<name, shortened to fit>.zorvexa-tmp-<pid>-`.
	static std::string TemporaryPrefix(const std::string& target);

private:
	bool Finish(eLoadError* why);
	void Discard();
	bool StillReplaceable(eLoadError* why) const;
	void AfterStore(const std::string& stored) const;

	std::string target; // the link at the target followed, when it is followed
	std::string temp;
	std::string error;
	FILE* file = nullptr;
	bool finished = false;
};

// Whether a file name is one of eAtomicFile's temporary files (of any process).
bool IsTemporaryName(const char* name);
} // namespace xIo
