// Profile and resource paths, the root test and the folder iterator.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "ui/FileSelect.h"
#include "io/Io.h"

// The comparison is literal: "//" names the same folder to the system and still does not count as
// root.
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
	// Equal pointers mean that the second call has overwritten the first result, so a caller has
	// to copy a path before asking for the next one.
	EXPECT_EQ(a, b);
	EXPECT_STREQ(a, "res/font/spxtrm4f.fnt");
	// ProfilePath writes to the same buffer as ResourcePath, so the two overwrite each other's
	// results as well.
	EXPECT_EQ(xIo::ProfilePath("x"), a);
}

TEST(Io, OverlongNameGivesEmptyPathNotACutOne)
{
	// 1023 characters and the closing zero fill 1024 bytes exactly; one character more yields the
	// empty string.
	const std::string fits(1023, 'a');
	EXPECT_EQ(std::string(xIo::ResourcePath(fits.c_str())), fits);
	const std::string too_long(1024, 'b');
	EXPECT_STREQ(xIo::ResourcePath(too_long.c_str()), "");
}

namespace
{
// A folder that cannot be opened gives an empty map, since the loop body is not entered.
std::map<std::string, char> List(const char* folder)
{
	std::map<std::string, char> kinds; // 'd' folder, 'f' file, '-' neither
	for(xIo::eFileSelect fs(folder); fs.Valid(); fs.Next())
		kinds[fs.Name()] = fs.IsDir() ? 'd' : fs.IsFile() ? 'f' : '-';
	return kinds;
}
} // namespace

TEST(FileSelect, ListsEverythingAndTellsFoldersFromFiles)
{
	char tmpl[] = "/tmp/zorvexa-fs-XXXXXX";
	const std::string dir = std::string(mkdtemp(tmpl)) + "/";
	ASSERT_EQ(mkdir((dir + "games").c_str(), 0755), 0);
	std::fclose(std::fopen((dir + "jet.tap").c_str(), "w"));
	std::fclose(std::fopen((dir + ".hidden").c_str(), "w"));
	ASSERT_EQ(symlink("nowhere", (dir + "dangling").c_str()), 0);
	// The target is relative to the folder holding the link, so it resolves to the games folder
	// made above.
	ASSERT_EQ(symlink("games", (dir + "linked").c_str()), 0);

	const std::map<std::string, char> expected = {{".", 'd'}, {"..", 'd'}, {"games", 'd'}, {"jet.tap", 'f'},
		{".hidden", 'f'}, {"dangling", '-'}, {"linked", 'd'}};
	EXPECT_EQ(List(dir.c_str()), expected);
	std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(FileSelect, UnopenableFolderIsAtOnceInvalid)
{
	xIo::eFileSelect fs("/no/such/folder/");
	EXPECT_FALSE(fs.Valid());
	// Stepping an invalid iterator must not make it valid.
	fs.Next();
	EXPECT_FALSE(fs.Valid());
}

TEST(FileSelect, EntryBeyondThePathBufferIsNeitherFolderNorFile)
{
	// A folder path of 1020 characters leaves no room for most entry names in 1024 bytes.
	std::string folder = "/";
	while(folder.size() < 1020)
		folder += "./";
	// Odd positions hold dots, so cutting at 1020 leaves a dot at index 1019, and the folder needs
	// its closing slash put back.
	folder.resize(1020);
	if(folder.back() != '/')
		folder.back() = '/';
	for(xIo::eFileSelect fs(folder.c_str()); fs.Valid(); fs.Next())
	{
		// The sum leaves out the closing zero: a name of three characters makes 1023 and fits, one
		// of four does not.
		if(std::string(fs.Name()).size() + folder.size() >= 1024)
		{
			EXPECT_FALSE(fs.IsDir()) << fs.Name();
			EXPECT_FALSE(fs.IsFile()) << fs.Name();
		}
	}
}
