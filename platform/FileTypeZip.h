#pragma once
// eFileTypeZIP: a ZIP archive is opened in memory and its members are offered, in archive
// order, to the type their names call for; the first member that opens wins. A member that
// is itself an archive is walked the same way, down to MAX_DEPTH archives deep. Members
// larger than MAX_MEMBER_SIZE are passed over, so a damaged or hostile archive cannot make
// the walk allocate without bound.

#include "platform/FileType.h"

namespace xPlatform
{
class eFileTypeZIP : public eFileType
{
public:
	static constexpr int MAX_DEPTH = 8;
	static constexpr unsigned long MAX_MEMBER_SIZE = 64ul << 20;

	bool Open(const void* data, size_t data_size) override;
	const char* Extension() const override { return "zip"; }

private:
	static int depth; // archives being walked, across every ZIP type object
};
} // namespace xPlatform
