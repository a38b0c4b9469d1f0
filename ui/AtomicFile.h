#pragma once
// eAtomicFile: writes a file so that the target is either the complete new file or left
// as it was. The bytes go to a temporary file in the same folder; Commit flushes it to the
// disk and renames it over the target. Without a successful Commit the temporary file is
// removed and the target is untouched, so a full disk or a failing write never costs the
// user the previous file.
//
//   xIo::eAtomicFile f(name);
//   if(!f.File() || fwrite(..., f.File()) != n || !f.Commit()) ... failed, old file intact

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace xIo
{
class eAtomicFile
{
public:
	explicit eAtomicFile(const char* target);
	~eAtomicFile();
	eAtomicFile(const eAtomicFile&) = delete;
	eAtomicFile& operator=(const eAtomicFile&) = delete;

	// The open temporary file, or null when it could not be created.
	FILE* File() const { return file; }
	// Flushes, closes and renames over the target; false (and nothing replaced) on any error.
	bool Commit();

private:
	void Discard();
	mode_t TargetMode() const;

	std::string target;
	std::string temp;
	FILE* file = nullptr;
};
} // namespace xIo
