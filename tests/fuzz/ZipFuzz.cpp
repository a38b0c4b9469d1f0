// The ZIP walk over an archive in memory: any bytes must be walked or refused without a
// read outside the buffer, a leak or a crash, and a refusal says why. A probe type that
// accepts nothing makes the walk read, check and offer every member whose name ends in
// ".fuzz".

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/FileType.h"
#include "platform/FileTypeZip.h"

namespace
{
struct eProbe : public xPlatform::eFileType
{
	bool Open(const void* data, size_t size, eLoadError* why) override
	{
		// Touch every byte, so that a short or wrong buffer shows under the sanitizers.
		unsigned sum = 0;
		for(size_t i = 0; i < size; ++i)
			sum += static_cast<const unsigned char*>(data)[i];
		return sum == 0xFFFFFFFFu || Fail(why, "probed");
	}
	const char* Extension() const override { return "fuzz"; }
};
eProbe probe;
xPlatform::eFileTypeZIP zip;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	eLoadError why;
	if(!zip.Open(data, size, &why) && why.Empty())
		std::abort();
	return 0;
}
