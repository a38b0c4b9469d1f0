// Every refusal carries its reason to the status line: the file's name and what is wrong
// with it, whole, for as long as an error stays.

#include <gtest/gtest.h>

#include <string>

#include "tests/robust/RobustKit.h"
#include "ui/StatusLine.h"

using namespace xTest;

namespace
{
class RefusalReason : public eSystemFixture
{
};

eBytes CswV1(byte compression)
{
	eBytes csw = Csw(44100, true, {10, 20, 30});
	csw[0x1B] = compression;
	return csw;
}
} // namespace

TEST_F(RefusalReason, TheStatusLineShowsWhyAFileWasRefused)
{
	eBytes csw2 = CswV1(1);
	csw2[0x17] = 2; // a version 2 header cut short
	const struct
	{
		const char* name;
		std::string bytes;
		const char* reason;
	} cases[] = {
		{"plain.tzx", "not a tape at all", "signature"},
		{"future.tzx", AsText({'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 2, 0}), "version 2.0"},
		{"packed.csw", AsText(CswV1(2)), "compression type 2"},
		{"short.csw", AsText(csw2), "version 2 header needs"},
		{"short.tap", AsText({5, 0, 1, 2}), "tap image"},
	};
	for(const auto& c : cases)
	{
		WriteFile(c.name, c.bytes);
		const unsigned serial = LastReport().serial;
		const std::string err = StderrOf([&] { EXPECT_FALSE(Handler().OpenFile(Path(c.name).c_str(), nullptr, 0)) << c.name; });
		EXPECT_TRUE(ReportedOnce(err, serial, {c.name, c.reason})) << c.name;
		system->RunFrames(1);
		const xUi::eStatusLine* line = Handler().StatusLine();
		ASSERT_NE(line, nullptr);
		EXPECT_EQ(line->Shown(), LastReport().text) << c.name << ": the whole reason, not cut";
	}
}
