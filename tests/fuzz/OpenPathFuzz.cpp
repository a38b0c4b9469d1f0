// The whole road of a file the user opens: the input's first byte picks an extension, the
// rest is written to a file of that name and opened through the handler as the file
// browser does (the file checks, the registry, the ZIP walk into the real types, the tape,
// disk and snapshot loaders, the auto-start). After a successful open the machine runs a
// few frames, so that what went in (a tape, a disk, a loaded state) is also played. A
// refusal must say why. One system serves every input, reset before each, as a user
// opens one file after another: a tape or disk an input put in is still there for the
// next (building the system anew costs more than the rest of a run).
//
// Run from the project root, where res/ holds the ROMs and the font.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/Report.h"
#include "options/MachineOptions.h"
#include "platform/VazezeHandler.h"

namespace
{
const char* const extensions[] = {"tap", "tzx", "csw", "pzx", "trd", "scl", "fdi", "sna", "z80", "zip"};
constexpr int FRAMES_AFTER_OPEN = 4;

const std::string& Folder()
{
	static const std::string folder = [] {
		char tmpl[] = "/tmp/zorvexa-openpath-XXXXXX";
		const char* made = mkdtemp(tmpl);
		return std::string(made ? made : "/tmp");
	}();
	return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if(size < 1)
		return 0;
	const char* ext = extensions[data[0] % (sizeof(extensions) / sizeof(extensions[0]))];
	const std::string name = Folder() + "/input." + ext;
	FILE* f = std::fopen(name.c_str(), "wb");
	if(!f)
		return 0;
	std::fwrite(data + 1, 1, size - 1, f);
	std::fclose(f);

	static xPlatform::eVazezeHandler& handler = [] () -> xPlatform::eVazezeHandler& {
		static xPlatform::eVazezeHandler h;
		h.PersistOptions(false);
		h.OnInit();
		return h;
	}();
	xPlatform::OpLastFile("/");
	handler.DoAction(xPlatform::ACTION_RESET);
	const unsigned serial = LastReport().serial;
	if(handler.OpenFile(name.c_str(), nullptr, 0))
	{
		for(int i = 0; i < FRAMES_AFTER_OPEN; ++i)
			handler.OnLoop();
	}
	else if(LastReport().serial == serial || !LastReport().error)
		std::abort(); // refused without a word
	return 0;
}
