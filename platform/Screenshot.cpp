#include "platform/Screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/Report.h"
#include "options/MachineOptions.h"
#include "platform/Handler.h"
#include "platform/ScreenPng.h"

namespace xPlatform
{
namespace
{
char base[1024];
char name[1024 + 8];
constexpr int MAX_NUMBER = 999;
} // namespace

const char* ScreenshotBase()
{
	const char* last = OpLastFile();
	const char* slash = std::strrchr(last, '/');
	const char* file = slash ? slash + 1 : last;
	if(!*file)
		return std::strcpy(base, "zorvexa");
	std::snprintf(base, sizeof(base), "%s", last);
	// Without the extension: "/games/jet.tap" gives "/games/jet"; ".tap" alone stays.
	char* dot = std::strrchr(base + (file - last), '.');
	if(dot && dot != base + (file - last))
		*dot = '\0';
	return base;
}

bool TakeScreenshot(const char** stored)
{
	const char* b = ScreenshotBase();
	for(int n = 1; n <= MAX_NUMBER && Handler()->ScreenData(); ++n)
	{
		std::snprintf(name, sizeof(name), "%s-%03d.png", b, n);
		// Claim the name first, so that an existing picture is never replaced.
		const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
		if(fd < 0)
		{
			if(errno == EEXIST)
				continue;
			break;
		}
		close(fd);
		if(StoreScreenPng(Handler()->ScreenData(), name))
		{
			if(stored)
				*stored = name;
			const char* base = std::strrchr(name, '/');
			ReportNotice("screenshot %s", base ? base + 1 : name);
			return true;
		}
		unlink(name);
		break;
	}
	ReportError("cannot store a screenshot as %s-NNN.png", b);
	return false;
}
} // namespace xPlatform
