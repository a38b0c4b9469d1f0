#include "platform/FileTypeZip.h"

#include <unzip.h>

#include <cstring>
#include <vector>

#include "machine/Types.h"

namespace xPlatform
{
namespace
{
// The archive as an in-memory stream for minizip's file functions.
struct eMemoryStream
{
	const byte* data;
	ZPOS64_T size;
	ZPOS64_T pos;
};

voidpf ZCALLBACK StreamOpen(voidpf opaque, const void*, int)
{
	eMemoryStream* s = static_cast<eMemoryStream*>(opaque);
	s->pos = 0;
	return s;
}
uLong ZCALLBACK StreamRead(voidpf, voidpf stream, void* buf, uLong size)
{
	eMemoryStream* s = static_cast<eMemoryStream*>(stream);
	const ZPOS64_T left = s->size - s->pos;
	const uLong n = size < left ? size : uLong(left);
	if(n)
		std::memcpy(buf, s->data + s->pos, n);
	s->pos += n;
	return n;
}
ZPOS64_T ZCALLBACK StreamTell(voidpf, voidpf stream)
{
	return static_cast<eMemoryStream*>(stream)->pos;
}
long ZCALLBACK StreamSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
	eMemoryStream* s = static_cast<eMemoryStream*>(stream);
	ZPOS64_T base = 0;
	switch(origin)
	{
	case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
	case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
	case ZLIB_FILEFUNC_SEEK_END: base = s->size; break;
	default: return -1;
	}
	// The offset is unsigned but may carry a negative value from the end or the current position.
	const ZPOS64_T target = base + offset;
	if(target > s->size)
		return -1;
	s->pos = target;
	return 0;
}
int ZCALLBACK StreamClose(voidpf, voidpf stream)
{
	static_cast<eMemoryStream*>(stream)->pos = 0;
	return 0;
}
int ZCALLBACK StreamError(voidpf, voidpf)
{
	return 0;
}

// Offers the current member to its type; true when it opened.
bool OpenMember(unzFile zip)
{
	char name[1024];
	unz_file_info64 info;
	if(unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
		return false;
	name[sizeof(name) - 1] = '\0';
	eFileType* type = eFileType::FindByName(name);
	if(!type)
		return false;
	if(info.uncompressed_size > eFileTypeZIP::MAX_MEMBER_SIZE)
	{
		FileError(name, "archive member too large, passed over");
		return false;
	}
	if(unzOpenCurrentFile(zip) != UNZ_OK)
		return false;
	std::vector<byte> buffer(size_t(info.uncompressed_size));
	const int got = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()));
	const bool whole = got >= 0 && size_t(got) == buffer.size();
	unzCloseCurrentFile(zip);
	return whole && type->Open(buffer.data(), buffer.size());
}
} // namespace

int eFileTypeZIP::depth = 0;

bool eFileTypeZIP::Open(const void* data, size_t data_size)
{
	if(depth >= MAX_DEPTH)
	{
		FileError("zip", "archives nested too deep");
		return false;
	}
	eMemoryStream stream = {static_cast<const byte*>(data), data_size, 0};
	zlib_filefunc64_def funcs = {};
	funcs.zopen64_file = StreamOpen;
	funcs.zread_file = StreamRead;
	funcs.ztell64_file = StreamTell;
	funcs.zseek64_file = StreamSeek;
	funcs.zclose_file = StreamClose;
	funcs.zerror_file = StreamError;
	funcs.opaque = &stream;
	unzFile zip = unzOpen2_64("", &funcs);
	if(!zip)
		return false;
	++depth;
	bool opened = false;
	for(int r = unzGoToFirstFile(zip); r == UNZ_OK && !opened; r = unzGoToNextFile(zip))
		opened = OpenMember(zip);
	--depth;
	unzClose(zip);
	return opened;
}
} // namespace xPlatform
