#pragma once
// eFileBytes: the whole contents of a file the user chose, read safely. Before a byte is
// read the open file's status is checked: only a regular file of at most the given size is
// read, so a folder, a FIFO, a device or a huge (even sparse) file is refused at once with
// a reason, never read whole or waited on. The file is opened without blocking (a FIFO
// would otherwise hold the program in open) and the buffer is allocated without throwing:
// too little memory is one more refused file.
//
//   xIo::eFileBytes file;
//   eLoadError why;
//   if(!file.Read(name, xIo::MAX_FILE_SIZE, &why)) ... why.text says what is wrong
//   use(file.Data(), file.Size());

#include <cstddef>
#include <memory>

#include "base/LoadError.h"

namespace xIo
{
// No image the system opens comes near this; a ZIP member has the same bound.
constexpr size_t MAX_FILE_SIZE = size_t(64) << 20;

class eFileBytes
{
public:
	// Reads the file whole; false with the reason in `why` (the name is not part of it).
	bool Read(const char* name, size_t max_size, eLoadError* why);
	const unsigned char* Data() const { return data.get(); }
	size_t Size() const { return size; }
	// The last Read failed because no file of that name exists.
	bool Missing() const { return missing; }

private:
	std::unique_ptr<unsigned char[]> data;
	size_t size = 0;
	bool missing = false;
};
} // namespace xIo
