#pragma once
// The program's command line, as handheld frontends and launchers start an emulator:
//
//   zorvexa [FILE]      start, then open FILE as the file browser does (auto-play as set)
//   zorvexa --help      print the usage and end (status 0)
//   zorvexa --version   print the version and end (status 0)
//
// An unknown option, or more than one file, prints why with the usage and ends with status
// 2 before anything starts. A file that cannot be opened is said on the status line (and on
// standard error) and the program starts anyway, as the user of a launcher expects; it then
// ends with status 1.
//
//   xPlatform::eCommandLine line = xPlatform::ParseCommandLine(argc, argv);
//   if(line.Ends()) return line.Finish();             // printed, with its status
//   ... start the handler ...
//   const int file_status = xPlatform::OpenCommandLineFile(line);

#include <string>

namespace xPlatform
{
struct eCommandLine
{
	// -1 while the program goes on; else the status it ends with at once, after `text`
	// (to standard output for status 0, else to standard error).
	int status = -1;
	std::string text;
	std::string file; // absolute; empty when none was given

	bool Ends() const { return status >= 0; }
	// Prints `text` where it belongs; the status to end with.
	int Finish() const;
};

extern const char* const VERSION;

eCommandLine ParseCommandLine(int argc, const char* const* argv);
// Opens the line's file through the handler; the status the program ends with: 0 when there
// was none or it opened, 1 when it could not be opened (the handler has said why).
int OpenCommandLineFile(const eCommandLine& line);
} // namespace xPlatform
