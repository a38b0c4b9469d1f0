/*
 * Prepares a session with the real program and takes it from start to a running snapshot. SetUp
 * keeps the headless boot picture, which OpenProgram later compares with the whole screen before
 * it sends the first key. From there each key waits for the highlight that the one before it
 * should bring, so that no key reaches a screen that is not up yet.
 */
#include "tests/window/WindowFixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "options/OptionB.h"
#include "snapshot/Snapshot.h"
#include "tests/window/Expected.h"
#include "tests/window/UserSteps.h"
#include "tools/runner/Headless.h"
#include "z80/Z80.h"

namespace xTest
{
using namespace std::chrono_literals;

void eWindowFixture::SetUp()
{
	ZORVEXA_REQUIRE_NATIVE_PROGRAM();
	const std::string missing = eXSession::Missing();
	ASSERT_TRUE(missing.empty()) << missing << "is missing: the set-up installs it";
	root = std::make_unique<eRomRoot>(eRomSet::Shared);
	if(!root->Missing().empty())
		GTEST_SKIP() << root->Missing();
	xOptions::eOptionB::SortByOrder();
	xTools::eHeadless h;
	h.RunFrames(50);
	boot = PictureOf(h);
	ASSERT_TRUE(x.Start());
}

void eWindowFixture::TearDown()
{
	if(HasFailure())
		std::printf("program output:\n%s\n", x.Log().c_str());
}

void eWindowFixture::MakeSnapshot(const std::string& path, const std::vector<byte>& code)
{
	xTools::eHeadless h;
	h.RunFrames(50);
	eVazeze& m = h.Machine();
	// Code longer than 32768 bytes would wrap past FFFFh to address 0.
	for(size_t i = 0; i < code.size(); ++i)
		m.Memory()->WriteByte(word(0x8000 + i), code[i]);
	m.CPU()->pc = 0x8000;
	// With interrupts off, a program that times itself by loops, as MARKS does, is not stretched
	// by an interrupt routine; FRAME_COUNTER turns them on itself with EI.
	m.CPU()->iff1 = m.CPU()->iff2 = 0;
	ASSERT_TRUE(xSnapshot::Store(&m, path.c_str())) << path;
}

void eWindowFixture::OpenProgram(const std::vector<byte>& code,
	const std::vector<std::pair<std::string, std::string>>& options, const std::vector<std::string>& env, word border)
{
	const std::string games = root->Dir() + "/games";
	// A second call in the same test finds the folder there; mkdir then fails and changes nothing.
	mkdir(games.c_str(), 0755);
	const std::string sna = games + "/program.sna";
	ASSERT_NO_FATAL_FAILURE(MakeSnapshot(sna, code));
	auto all = options;
	all.push_back({"last_file", sna});
	WriteOptions(root->Dir(), all);

	const char* program = std::getenv("ZORVEXA_PROGRAM");
	ASSERT_TRUE(x.Run(program ? program : ZORVEXA_PROGRAM, root->Dir(), env));
	ASSERT_TRUE(ShowsPicture(x, boot, 30s)) << "the boot menu\n" << x.Log();
	ASSERT_TRUE(x.Tap("Escape"));
	ASSERT_TRUE(Highlights(x, MenuLines(), FOCUS_565, 0, 20s));
	ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_TRUE(Highlights(x, BrowserLines(3), SELECTION_565, 0, 20s)) << "the browser on \"..\"";
	ASSERT_TRUE(Step(x, "Down", BrowserLines(3), SELECTION_565, 1));
	ASSERT_TRUE(x.Tap("Control_L"));
	ASSERT_TRUE(x.WaitFor(
		[&](const eFrame& f) {
			const ePicture p = f.Picture();
			// The browser leaves the corner pixel uncovered, so the border colour alone would not
			// show that it has closed.
			return p.At(0, 0) == border && Highlighted(p, BrowserLines(3), SELECTION_565) == -1;
		},
		20s))
		<< "the program's border, with the browser closed";
}
} // namespace xTest
