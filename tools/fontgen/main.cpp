// fontgen: makes the user interface font (and, optionally, the service ROM's copy of its
// glyphs) from the font's text source.
//
//   fontgen SOURCE FONT_FILE [ROM_INCLUDE]
//
// A malformed source is reported as "SOURCE:LINE: message" and nothing is written; the
// exit status is then 1. Each output is written to a temporary file and renamed into
// place, so a reader never sees half a font.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/fontgen/FontSource.h"

namespace
{
bool ReadWhole(const char* path, std::string* text)
{
	FILE* f = std::fopen(path, "rb");
	if(!f)
		return false;
	char buf[4096];
	size_t n;
	while((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
		text->append(buf, n);
	const bool ok = !std::ferror(f);
	std::fclose(f);
	return ok;
}

bool WriteReplacing(const char* path, const std::string& data)
{
	std::string tmp = std::string(path) + ".XXXXXX";
	const int fd = mkstemp(tmp.data());
	if(fd < 0)
		return false;
	fchmod(fd, 0644); // mkstemp makes the file private; the font is an ordinary data file
	FILE* f = fdopen(fd, "wb");
	if(!f)
	{
		close(fd);
		std::remove(tmp.c_str());
		return false;
	}
	bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
	ok = (std::fclose(f) == 0) && ok;
	ok = ok && std::rename(tmp.c_str(), path) == 0;
	if(!ok)
		std::remove(tmp.c_str());
	return ok;
}
} // namespace

int main(int argc, char** argv)
{
	if(argc < 3 || argc > 4)
	{
		std::fprintf(stderr, "usage: fontgen SOURCE FONT_FILE [ROM_INCLUDE]\n");
		return 2;
	}
	std::string text;
	if(!ReadWhole(argv[1], &text))
	{
		std::fprintf(stderr, "%s: cannot read the font source\n", argv[1]);
		return 1;
	}
	xFontGen::eFontSource font;
	if(!font.Parse(text))
	{
		if(font.ErrorLine())
			std::fprintf(stderr, "%s:%d: %s\n", argv[1], font.ErrorLine(), font.Error().c_str());
		else
			std::fprintf(stderr, "%s: %s\n", argv[1], font.Error().c_str());
		return 1;
	}
	if(!WriteReplacing(argv[2], font.FontFile()))
	{
		std::fprintf(stderr, "%s: cannot write the font\n", argv[2]);
		return 1;
	}
	if(argc == 4 && !WriteReplacing(argv[3], font.RomInclude()))
	{
		std::fprintf(stderr, "%s: cannot write the ROM's glyphs\n", argv[3]);
		return 1;
	}
	return 0;
}
