// Profile and resource paths, the root test and the parts of a path.

#include <gtest/gtest.h>

#include <string>

#include "io/Io.h"
#include "io/Path.h"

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
	// Both calls return the same address, so the second path has overwritten the first: a caller
	// that needs a path after another call must copy it.
	EXPECT_EQ(a, b);
	EXPECT_STREQ(a, "res/font/spxtrm4f.fnt");
	EXPECT_EQ(xIo::ProfilePath("x"), a);
}

TEST(Io, OverlongNameGivesEmptyPathNotACutOne)
{
	// 1023 characters and the terminating zero take 1024 bytes, the longest that fits; one
	// character more gives an empty string.
	const std::string fits(1023, 'a');
	EXPECT_EQ(std::string(xIo::ResourcePath(fits.c_str())), fits);
	const std::string too_long(1024, 'b');
	EXPECT_STREQ(xIo::ResourcePath(too_long.c_str()), "");
}

TEST(Path, BaseNameAndFolderSplitAtTheLastSeparatorOfEitherKind)
{
	struct
	{
		const char* path;
		const char* base;
		// Length of the folder part with its separator, so the base name starts at path + folder.
		// In "/games.d\jet" the backslash has index 8, which gives 9; 0 means no separator.
		size_t folder;
	} cases[] = {
		{"/games/jet.tap", "jet.tap", 7},
		{"C:\\games\\jet.tap", "jet.tap", 9},
		{"/games.d\\jet", "jet", 9},
		{"jet.tap", "jet.tap", 0},
		{"/games/", "", 7},
		{"/", "", 1},
		{"", "", 0},
	};
	for(const auto& c : cases)
	{
		EXPECT_STREQ(xIo::BaseName(c.path), c.base) << c.path;
		EXPECT_EQ(xIo::FolderLength(c.path), c.folder) << c.path;
	}
}
