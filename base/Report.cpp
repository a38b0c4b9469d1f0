/*
 * Both reporters format into one static record, so each message overwrites the last and the
 * reference from LastReport() stays valid.
 */
#include "base/Report.h"

#include <cstdarg>
#include <cstdio>

namespace
{
eReport last;

void Post(bool error, const char* format, va_list args)
{
	std::vsnprintf(last.text, sizeof(last.text), format, args);
	last.error = error;
	// Rises even when the same text is repeated, so a drawer still notices.
	++last.serial;
	if(error)
		std::fprintf(stderr, "zorvexa: %s\n", last.text);
}
} // namespace

void ReportError(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	Post(true, format, args);
	va_end(args);
}

void ReportNotice(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	Post(false, format, args);
	va_end(args);
}

const eReport& LastReport()
{
	return last;
}
