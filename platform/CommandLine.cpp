/*
 * Turns the arguments into an eCommandLine that carries either a file to open or a status and text
 * to end with. The first argument that ends the program decides, and later ones are not looked at.
 * OpenCommandLineFile needs the handler to be running already.
 */
#include "platform/CommandLine.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Handler.h"

namespace xPlatform
{
const char* const VERSION = "0.9";

namespace
{
constexpr char USAGE[] = "usage: zorvexa [FILE]\n"
						 "  FILE       a tape, disk, snapshot or ZIP to open at start (auto-play as set)\n"
						 "  --help     this text\n"
						 "  --version  the program's version\n";

eCommandLine Ending(int status, const std::string& text)
{
	eCommandLine line;
	line.status = status;
	line.text = text;
	return line;
}

// The file as an absolute path, so that the names made from it (states, screenshots) do
// not depend on the working directory; the name as given when that cannot be made.
std::string Absolute(const char* name)
{
	std::error_code error;
	const std::filesystem::path path = std::filesystem::absolute(name, error);
	// The path is tidied as text alone, without asking the disk: /a/../b becomes /b.
	return error ? std::string(name) : path.lexically_normal().string();
}
} // namespace

eCommandLine ParseCommandLine(int argc, const char* const* argv)
{
	eCommandLine line;
	bool options_end = false;
	for(int i = 1; i < argc; ++i)
	{
		const std::string arg = argv[i];
		// After the first -- a name may begin with a dash: "-- -x.tap" gives the file -x.tap, and
		// a second -- is itself a name. A lone - is too short for an option and counts as a file
		// too.
		if(!options_end && arg == "--")
			options_end = true;
		else if(!options_end && (arg == "--help" || arg == "-h"))
			return Ending(0, USAGE);
		else if(!options_end && arg == "--version")
			return Ending(0, std::string("zorvexa ") + VERSION + "\n");
		else if(!options_end && arg.size() > 1 && arg[0] == '-')
			return Ending(2, "zorvexa: unknown option " + arg + "\n" + USAGE);
		else if(arg.empty())
			return Ending(2, std::string("zorvexa: an empty file name\n") + USAGE);
		else if(!line.file.empty())
			return Ending(2, "zorvexa: one file at most (" + arg + " is a second)\n" + USAGE);
		else
			line.file = Absolute(arg.c_str());
	}
	return line;
}

int eCommandLine::Finish() const
{
	std::fputs(text.c_str(), status == 0 ? stdout : stderr);
	return status;
}

int OpenCommandLineFile(const eCommandLine& line)
{
	if(line.file.empty())
		return 0;
	return Handler()->OpenFile(line.file.c_str(), nullptr, 0) ? 0 : 1;
}
} // namespace xPlatform
