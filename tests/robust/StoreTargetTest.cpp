// What a store may replace: only a regular file. Devices, FIFOs, sockets, folders and
// symbolic links planted at the name stay as they were; a link to the user's own file
// beside it is followed once; the replacement keeps owner, group and mode; a name near the
// file system's limit still gets a temporary file.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "io/AtomicFile.h"
#include "snapshot/Snapshot.h"
#include "tests/robust/RobustKit.h"

using namespace xTest;

namespace
{
class StoreTarget : public eSystemFixture
{
protected:
	// Stores `text` at `name` as every store does; the reason when it was refused.
	static bool Store(const std::string& name, const std::string& text, std::string* why,
		xIo::eAtomicFile::eLinks links = xIo::eAtomicFile::OWN_LINK_BESIDE)
	{
		xIo::eAtomicFile f(name.c_str(), links);
		if(!f.File())
		{
			*why = f.Error();
			return false;
		}
		eLoadError error;
		std::fwrite(text.data(), 1, text.size(), f.File());
		const bool ok = f.Commit(&error);
		*why = error.text;
		return ok;
	}
	static bool MakeSocket(const std::string& path)
	{
		const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		sockaddr_un address{};
		address.sun_family = AF_UNIX;
		std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
		const bool made = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
		if(fd >= 0)
			close(fd);
		return made;
	}
};
} // namespace

TEST_F(StoreTarget, OnlyARegularFileOrTheUsersOwnFileBesideALinkIsReplaced)
{
	ASSERT_EQ(mkdir("elsewhere", 0755), 0);
	WriteFile("elsewhere/secret", "keep me");
	WriteFile("beside.txt", "mine");
	const struct
	{
		const char* name;
		std::function<bool(const std::string&)> make;
		const char* why;
	} cases[] = {
		{"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }, "is a FIFO"},
		{"a socket", [](const std::string& p) { return MakeSocket(p); }, "is a socket"},
		{"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }, "is a folder"},
		{"a device node", [](const std::string& p) { return getuid() != 0 || mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
			"is a device"},
		{"a link to a device", [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; }, "symbolic link"},
		{"a link to another folder", [](const std::string& p) { return symlink("elsewhere/secret", p.c_str()) == 0; },
			"symbolic link"},
		{"a link to a link", [](const std::string& p) { return symlink("zorvexa.xml", p.c_str()) == 0 && symlink("beside.txt", "zorvexa.xml") == 0; },
			"symbolic link"},
		{"a dangling link", [](const std::string& p) { return symlink("nothing-here", p.c_str()) == 0; }, "symbolic link"},
	};
	for(const auto& c : cases)
	{
		const std::string name = "target";
		ASSERT_TRUE(c.make(name)) << c.name;
		struct stat before;
		if(lstat(name.c_str(), &before) != 0)
			continue; // a device node needs root
		const auto folder = FolderContents(".");
		std::string why;
		EXPECT_FALSE(Store(name, "new", &why)) << c.name;
		EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
		struct stat after;
		ASSERT_EQ(lstat(name.c_str(), &after), 0) << c.name;
		EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": replaced";
		EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
		EXPECT_EQ(FolderContents("."), folder) << c.name << ": something was written";
		if(S_ISDIR(after.st_mode))
			rmdir(name.c_str());
		else
			unlink(name.c_str());
		unlink("zorvexa.xml");
	}
	std::string text;
	ASSERT_TRUE(ReadFile("elsewhere/secret", &text));
	EXPECT_EQ(text, "keep me");

	// The user's own file beside the link is replaced, and the link stays; for a state file
	// no link is ever followed.
	ASSERT_EQ(symlink("beside.txt", "settings"), 0);
	std::string why;
	EXPECT_TRUE(Store("settings", "new", &why)) << why;
	ASSERT_TRUE(ReadFile("beside.txt", &text));
	EXPECT_EQ(text, "new");
	struct stat st;
	ASSERT_EQ(lstat("settings", &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
	EXPECT_FALSE(Store("settings", "newer", &why, xIo::eAtomicFile::NO_LINKS));
	ASSERT_TRUE(ReadFile("beside.txt", &text));
	EXPECT_EQ(text, "new");
}

// A game's state and resume files: a link planted at either name is never followed, with
// "resume" on quitting the game included.
TEST_F(StoreTarget, PlantedLinksForStateFilesAreNeverFollowed)
{
	WriteFile("victim", "precious");
	WriteFile("game.tap", AsText(GoodTap()));
	ASSERT_TRUE(Handler().OpenFile(Path("game.tap").c_str(), nullptr, 0));
	ASSERT_EQ(symlink("victim", "game.sna"), 0);
	ASSERT_EQ(symlink("victim", "game-resume.sna"), 0);
	eLoadError why;
	EXPECT_FALSE(xSnapshot::Store(&Machine(), Path("game.sna").c_str(), &why));
	EXPECT_NE(why.text.find("symbolic link"), std::string::npos) << why.text;
	Option("resume")->Value("on");
	system.reset(); // quit: the resume state is refused
	Option("resume")->Value("off");
	std::string text;
	ASSERT_TRUE(ReadFile("victim", &text));
	EXPECT_EQ(text, "precious");
	struct stat st;
	ASSERT_EQ(lstat("game-resume.sna", &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(StoreTarget, TheReplacementKeepsOwnerGroupAndMode)
{
	WriteFile("image.trd", "old");
	ASSERT_EQ(chmod("image.trd", 0640), 0);
	const bool root_user = getuid() == 0;
	if(root_user)
	{
		ASSERT_EQ(chown("image.trd", 4321, 4322), 0);
	}
	std::string why;
	ASSERT_TRUE(Store("image.trd", "new", &why)) << why;
	struct stat st;
	ASSERT_EQ(stat("image.trd", &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0640u);
	if(root_user)
	{
		EXPECT_EQ(st.st_uid, 4321u) << "the user's image stays the user's";
		EXPECT_EQ(st.st_gid, 4322u);
	}
}

// The temporary file's name fits the file system's limit however long the target's is:
// the stem is shortened, the mark that finds it again kept whole.
TEST_F(StoreTarget, NamesNearTheLimitGetATemporaryFileThatFits)
{
	for(size_t length : {size_t(5), size_t(200), size_t(236), size_t(250), size_t(255)})
	{
		const std::string name = std::string(length - 4, 'n') + ".trd";
		const std::string prefix = xIo::eAtomicFile::TemporaryPrefix(name);
		EXPECT_LE(prefix.size() + 6, 255u) << length;
		EXPECT_TRUE(xIo::IsTemporaryName((prefix + "abc123").c_str())) << length;
		std::string why;
		EXPECT_TRUE(Store(name, "bytes", &why)) << length << ": " << why;
		std::string text;
		EXPECT_TRUE(ReadFile(name, &text) && text == "bytes") << length;
		unlink(name.c_str());
	}
}
