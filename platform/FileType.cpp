#include "platform/FileType.h"

#include "machine/Report.h"

namespace xPlatform
{
void FileError(const char* name, const char* why)
{
	ReportError("%s: %s", name, why);
}
} // namespace xPlatform
