/*
 * Reports a file's load error, or "failed" when it gives no reason.
 */
#include "platform/FileType.h"

#include "base/Report.h"

namespace xPlatform
{
bool ReportFileError(const char* name, const eLoadError& why)
{
	ReportError("%s: %s", name, why.Empty() ? "failed" : why.c_str());
	return false;
}
} // namespace xPlatform
