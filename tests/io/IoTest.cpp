// Profile and resource paths and the root test.

#include <gtest/gtest.h>

#include <string>

#include "io/Io.h"

TEST(Io, PathIsRootOnlyForASingleSlash)
{
	const std::pair<const char*, bool> cases[] = {
		{"/", true}, {"//", false}, {"", false}, {"/games/", false}, {"games", false}, {"/ ", false}};
	for(const auto& [path, root] : cases)
		EXPECT_EQ(xIo::PathIsRoot(path), root) << "'" << path << "'";
}

TEST(Io, PathsAreBareNamesInOneSharedBuffer)
{
	EXPECT_STREQ(xIo::ProfilePath("zorvexa.xml"), "zorvexa.xml");
	const char* a = xIo::ResourcePath("res/rom/sos128.rom");
	const char* b = xIo::ResourcePath("res/font/spxtrm4f.fnt");
	EXPECT_EQ(a, b);
	EXPECT_STREQ(a, "res/font/spxtrm4f.fnt");
	EXPECT_EQ(xIo::ProfilePath("x"), a);
}

TEST(Io, OverlongNameGivesEmptyPathNotACutOne)
{
	const std::string fits(1023, 'a');
	EXPECT_EQ(std::string(xIo::ResourcePath(fits.c_str())), fits);
	const std::string too_long(1024, 'b');
	EXPECT_STREQ(xIo::ResourcePath(too_long.c_str()), "");
}
