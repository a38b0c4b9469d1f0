// The folder iterator of the file browser.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "ui/FileSelect.h"

namespace
{
// Keying by name makes the comparison independent of the order in which the folder yields its
// entries.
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
	// The slash is added here because names are appended to the folder as it stands.
	const std::string dir = std::string(mkdtemp(tmpl)) + "/";
	ASSERT_EQ(mkdir((dir + "games").c_str(), 0755), 0);
	std::fclose(std::fopen((dir + "jet.tap").c_str(), "w"));
	std::fclose(std::fopen((dir + ".hidden").c_str(), "w"));
	// Links are followed: "dangling" leads to nothing and is neither kind, while "linked" resolves
	// to games and counts as a folder.
	ASSERT_EQ(symlink("nowhere", (dir + "dangling").c_str()), 0);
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
	// Next on an iterator that is already invalid has to leave it invalid.
	fs.Next();
	EXPECT_FALSE(fs.Valid());
}

TEST(FileSelect, EntryBeyondThePathBufferIsNeitherFolderNorFile)
{
	// A folder path of 1020 characters leaves no room for most entry names in 1024 bytes.
	std::string folder = "/";
	while(folder.size() < 1020)
		folder += "./";
	// The loop ends at 1021 characters; cut to 1020, the path ends in a dot, which becomes a
	// slash. It still names the root.
	folder.resize(1020);
	if(folder.back() != '/')
		folder.back() = '/';
	for(xIo::eFileSelect fs(folder.c_str()); fs.Valid(); fs.Next())
	{
		// With the closing zero, names of four characters or more do not fit: 1020 + 4 = 1024.
		// Shorter ones are passed over.
		if(std::string(fs.Name()).size() + folder.size() >= 1024)
		{
			EXPECT_FALSE(fs.IsDir()) << fs.Name();
			EXPECT_FALSE(fs.IsFile()) << fs.Name();
		}
	}
}
