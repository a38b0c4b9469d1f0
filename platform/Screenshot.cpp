/*
 * Stores the emulated picture as a numbered PNG named after the last opened file. TakeScreenshot
 * hands the handler's screen to StoreScreenshot and reports the outcome; StoreScreenshot takes the
 * base name from ScreenshotBase, writes the picture once, then tries numbers until one is free.
 * The names live in two static buffers that later calls overwrite, so a caller that keeps one must
 * copy it.
 */
#include "platform/Screenshot.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/Report.h"
#include "options/MachineOptions.h"
#include "options/OptionStateFolder.h"
#include "platform/Handler.h"
#include "platform/ScreenPng.h"
#include "io/AtomicFile.h"
#include "io/Path.h"

namespace xPlatform
{
namespace
{
constexpr size_t NAME_SIZE = 1024;
constexpr char NUMBER_FORMAT[] = "%s-%03d.png";
// The 8 characters a number adds: a stem of at most 1015 makes 1023 with them, and the ending zero
// fills NAME_SIZE.
constexpr size_t NUMBER_ROOM = sizeof("-999.png") - 1;
constexpr int MAX_NUMBER = 999;
char base[NAME_SIZE];
char name[NAME_SIZE];
} // namespace

const char* ScreenshotBase(eLoadError* why)
{
	const char* last = OpLastFile();
	const char* file = xIo::BaseName(last);
	if(!*file)
		return std::strcpy(base, "zorvexa");
	// Without the extension: "/games/jet.tap" gives "jet"; ".tap" alone stays.
	const char* dot = std::strrchr(file, '.');
	const size_t length = dot && dot != file ? size_t(dot - file) : std::strlen(file);
	char stem[NAME_SIZE];
	if(length + NUMBER_ROOM >= NAME_SIZE || !StateFilePath(last, std::string(file, length).c_str(), stem, NAME_SIZE - NUMBER_ROOM))
	{
		Fail(why, "the last file's name is too long for a picture (%zu bytes, at most %zu)", std::strlen(last),
			NAME_SIZE - 1 - NUMBER_ROOM);
		return nullptr;
	}
	return std::strcpy(base, stem);
}

bool StoreScreenshot(const byte* screen, const char** stored, eLoadError* why)
{
	if(!screen)
		return Fail(why, "there is no picture");
	const char* b = ScreenshotBase(why);
	if(!b)
		return false;
	if(!MakeStateFolder(b, why))
		return false;
	// This name only opens the output; CommitNew below is given the numbered ones.
	std::snprintf(name, sizeof(name), "%s.png", b);
	xIo::eAtomicFile out(name);
	if(!out.File())
		return Fail(why, "%s", out.Error());
	if(!WriteScreenPng(screen, out.File()))
		return Fail(why, "the picture could not be written");
	for(int n = 1; n <= MAX_NUMBER; ++n)
	{
		std::snprintf(name, sizeof(name), NUMBER_FORMAT, b, n);
		// A taken name costs another try, not another write of the picture: with 001 and 002
		// there, the third turn stores 003.
		switch(out.CommitNew(name, why))
		{
		case xIo::eAtomicFile::NEW_STORED:
			if(stored)
				*stored = name;
			return true;
		case xIo::eAtomicFile::NEW_NAME_TAKEN: continue;
		case xIo::eAtomicFile::NEW_FAILED: return false;
		}
	}
	return Fail(why, "every name up to %d is taken", MAX_NUMBER);
}

bool TakeScreenshot(const char** stored)
{
	eLoadError why;
	const char* name_used = nullptr;
	if(!StoreScreenshot(Handler()->ScreenData(), &name_used, &why))
	{
		// Asked again for the message; null here means the base itself could not be made.
		const char* b = ScreenshotBase(nullptr);
		ReportError("cannot store a screenshot as %s-NNN.png: %s", b ? b : "(the last file's name)", why.c_str());
		return false;
	}
	ReportNotice("screenshot %s", xIo::BaseName(name_used));
	if(stored)
		*stored = name_used;
	return true;
}
} // namespace xPlatform
