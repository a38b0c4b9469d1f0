/*
 * Walks a ZIP archive held in memory and hands its members, one at a time, to the file type their
 * name selects, stopping at the first that opens. OpenFrom wraps the caller's bytes in a stream on
 * its own stack, which minizip reads through the callbacks. OpenMember applies the name and size
 * limits before ReadMember allocates anything, and a type gets the bytes only after the whole
 * member was read and checked. A member that is itself a ZIP re-enters OpenFrom, so the nesting
 * depth and the inflated total are static and shared by the nested calls.
 */
#include "platform/FileTypeZip.h"

#include <unzip.h>

#include <cstring>
#include <memory>
#include <new>

#include "base/Types.h"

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
	// Cannot wrap below zero, because StreamSeek never lets pos go past size; at the end it is 0
	// and the read returns 0 bytes.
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
	// Unsigned wrap-around does the subtraction: with size 100, an offset of -22 from the end
	// gives 78. A target before the start wraps to a huge value, so this one test refuses both
	// directions.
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

// Reads the current member whole into a buffer allocated without throwing; false with the
// reason.
bool ReadMember(unzFile zip, size_t size, std::unique_ptr<byte[]>* buffer, eLoadError* why)
{
	buffer->reset(new(std::nothrow) byte[size ? size : 1]);
	if(!*buffer)
		return Fail(why, "does not fit in memory (%zu bytes)", size);
	if(unzOpenCurrentFile(zip) != UNZ_OK)
		return Fail(why, "cannot be unpacked (an unknown method or a damaged header)");
	const int got = unzReadCurrentFile(zip, buffer->get(), unsigned(size));
	// Closing after the last byte checks the CRC of what was read.
	const int closed = unzCloseCurrentFile(zip);
	if(got < 0)
		return Fail(why, "is damaged (inflating failed)");
	// A short read must be refused here, as the CRC is compared at closing only when the whole
	// member was read.
	if(size_t(got) != size)
		return Fail(why, "is shorter than its header says (%d of %zu bytes)", got, size);
	if(closed == UNZ_CRCERROR)
		return Fail(why, "is damaged (its CRC does not match)");
	if(closed != UNZ_OK)
		return Fail(why, "cannot be unpacked");
	return true;
}

// Offers the current member to its type: true when it opened; false with the reason when
// it was refused, and false with `why` untouched when no type takes its name.
bool OpenMember(unzFile zip, const char* path, unsigned long long* inflated, eLoadError* why)
{
	char name[eFileTypeZIP::MAX_NAME + 1];
	unz_file_info64 info;
	if(unzGetCurrentFileInfo64(zip, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
		return Fail(why, "an entry of the archive's directory is damaged");
	if(info.size_filename > eFileTypeZIP::MAX_NAME)
		return Fail(why, "a member's name is longer than %zu bytes", eFileTypeZIP::MAX_NAME);
	// The length is at most MAX_NAME by now, so the terminator lands inside the array even for the
	// longest name.
	name[info.size_filename] = '\0';
	eFileType* type = eFileType::FindByName(name);
	if(!type)
		return false;
	if(info.uncompressed_size > eFileTypeZIP::MAX_MEMBER_SIZE)
		return Fail(why, "%s: is larger than %lu MiB", name, eFileTypeZIP::MAX_MEMBER_SIZE >> 20);
	// Counted before inflating, so a member that is refused later still uses up the total. With
	// 200 MiB counted, a 56 MiB member just fits and a 57 MiB one does not.
	if(*inflated + info.uncompressed_size > eFileTypeZIP::MAX_TOTAL_SIZE)
		return Fail(why, "%s: the archive unpacks to more than %llu MiB", name, eFileTypeZIP::MAX_TOTAL_SIZE >> 20);
	*inflated += info.uncompressed_size;
	std::unique_ptr<byte[]> buffer;
	eLoadError refused;
	const size_t size = size_t(info.uncompressed_size);
	if(ReadMember(zip, size, &buffer, &refused) && type->OpenFrom(path, buffer.get(), size, &refused))
		return true;
	return Fail(why, "%s: %s", name, refused.Empty() ? "refused" : refused.c_str());
}
} // namespace

int eFileTypeZIP::depth = 0;
unsigned long long eFileTypeZIP::inflated = 0;

bool eFileTypeZIP::OpenFrom(const char* path, const void* data, size_t data_size, eLoadError* why)
{
	if(depth >= MAX_DEPTH)
		return Fail(why, "archives nested too deep (more than %d)", MAX_DEPTH);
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
		return Fail(why, "is not a ZIP archive, or a damaged one");
	// Raised only once the archive has opened, so the returns above need no matching decrement.
	// Nested archives find depth above 0 and keep adding to the outermost one's total.
	if(depth++ == 0)
		inflated = 0;
	eLoadError refused;
	bool opened = false;
	int r = unzGoToFirstFile(zip);
	for(; r == UNZ_OK && !opened; r = unzGoToNextFile(zip))
		opened = OpenMember(zip, path, &inflated, &refused);
	--depth;
	unzClose(zip);
	if(opened)
		return true;
	if(!refused.Empty())
		return Fail(why, "%s", refused.c_str());
	if(r != UNZ_END_OF_LIST_OF_FILE && r != UNZ_OK)
		return Fail(why, "the archive's directory is damaged");
	return Fail(why, "holds no file of a type that can be opened");
}
} // namespace xPlatform
