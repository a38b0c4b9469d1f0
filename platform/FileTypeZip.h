#pragma once
// eFileTypeZIP: a ZIP archive is opened in memory and its members are offered, in archive
// order, to the type their names call for; the first member that opens wins. A member that
// is itself an archive is walked the same way, down to MAX_DEPTH archives deep.
//
// A damaged or hostile archive cannot make the walk allocate or inflate without bound, nor
// pass on damaged bytes: a member larger than MAX_MEMBER_SIZE is refused, an archive
// (with the archives inside it) inflates at most MAX_TOTAL_SIZE bytes, and every member
// read is checked against its CRC before its type sees it. Each refused member is reported
// (name and reason) when the archive opens nothing.

#include "platform/FileType.h"

namespace xPlatform
{
class eFileTypeZIP : public eFileType
{
public:
	static constexpr int MAX_DEPTH = 8;
	static constexpr unsigned long MAX_MEMBER_SIZE = 64ul << 20;
	static constexpr unsigned long long MAX_TOTAL_SIZE = 256ull << 20;
	static constexpr size_t MAX_NAME = 1023;

	bool Open(const void* data, size_t data_size, eLoadError* why) override { return OpenFrom("", data, data_size, why); }
	// The members are opened as images of the archive's file.
	bool OpenFrom(const char* path, const void* data, size_t data_size, eLoadError* why) override;
	const char* Extension() const override { return "zip"; }

private:
	static int depth;		     // archives being walked, across every ZIP type object
	static unsigned long long inflated; // bytes inflated since the outermost archive began
};
} // namespace xPlatform
