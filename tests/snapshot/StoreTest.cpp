// Storing never costs the user the previous snapshot: into a missing folder, a read-only
// folder or a full file system the store fails, says why, and leaves the old file byte for
// byte as it was, with no temporary file behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "snapshot/Snapshot.h"
#include "tests/snapshot/SnapshotKit.h"

using namespace xTest;

namespace
{
std::unique_ptr<eVazeze> Machine48()
{
	auto m = std::make_unique<eVazeze>();
	m->Mode48k(true);
	m->Reset();
	for(int n = 0; n < 8; ++n)
		FillPattern(m->Memory()->PagePtr(RAM_0 + n), 700 + n);
	m->CPU()->sp = 0x9000;
	m->CPU()->pc = 0x8000;
	return m;
}

void WriteFile(const std::string& name, const std::vector<byte>& data)
{
	FILE* f = std::fopen(name.c_str(), "wb");
	ASSERT_NE(f, nullptr) << name;
	ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
	ASSERT_EQ(std::fclose(f), 0);
}

// Mounts made by this process stay private to it and vanish with it, even after a crash.
bool PrivateMounts()
{
	static const bool ok = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
	return ok;
}

// Makes a folder read-only even for root: a read-only bind mount of itself, else the
// immutable attribute, else (not root) its permissions. `how` is empty when none worked.
class eReadOnly
{
public:
	explicit eReadOnly(const std::string& dir) : dir(dir)
	{
		if(geteuid() != 0)
		{
			if(chmod(dir.c_str(), 0555) == 0)
				how = "permissions";
			return;
		}
		if(PrivateMounts() && mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0)
		{
			if(mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
			{
				how = "read-only bind mount";
				return;
			}
			umount(dir.c_str());
		}
		if(SetImmutable(true))
			how = "immutable attribute";
	}
	~eReadOnly()
	{
		if(how == "permissions")
			chmod(dir.c_str(), 0755);
		else if(how == "read-only bind mount")
			umount(dir.c_str());
		else if(how == "immutable attribute")
			SetImmutable(false);
	}
	std::string how;

private:
	bool SetImmutable(bool on)
	{
		const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
		if(fd < 0)
			return false;
		int flags = 0;
		bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
		flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
		ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
		close(fd);
		return ok;
	}
	std::string dir;
};

// A 64 KiB file system: room for one 48K snapshot and not for a second one beside it.
class eTinyFileSystem
{
public:
	explicit eTinyFileSystem(const std::string& dir) : dir(dir)
	{
		mounted = PrivateMounts() && mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
	}
	~eTinyFileSystem()
	{
		if(mounted)
			umount(dir.c_str());
	}
	bool mounted = false;

private:
	std::string dir;
};

// The store fails, complains in one line, and the folder holds exactly what it held.
void ExpectFailedStoreKeeps(eVazeze& m, const std::string& file, const eTempDir& dir)
{
	const std::vector<byte> before = ReadBytes(file);
	const std::vector<std::string> names = dir.Names();
	eLoadError why;
	EXPECT_FALSE(xSnapshot::Store(&m, file.c_str(), &why));
	EXPECT_TRUE(OneComplaint(why));
	EXPECT_TRUE(ReadBytes(file) == before) << "the previous snapshot changed";
	EXPECT_EQ(dir.Names(), names) << "a temporary file was left behind";
}
} // namespace

TEST(SnaStoreFailure, MissingFolder)
{
	eTempDir dir;
	auto m = Machine48();
	const std::string file = dir.File("no/such/folder/state.sna");
	eLoadError why;
	EXPECT_FALSE(xSnapshot::Store(m.get(), file.c_str(), &why));
	EXPECT_TRUE(OneComplaint(why));
	EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

TEST(SnaStoreFailure, ReadOnlyFolderKeepsThePreviousSnapshot)
{
	eTempDir dir;
	const std::string file = dir.File("state.sna");
	WriteFile(file, std::vector<byte>(1000, 0x5A));
	eReadOnly read_only(dir.path);
	if(read_only.how.empty())
		GTEST_SKIP() << "no way to make " << dir.path << " read-only here (no mount, no immutable attribute)";
	auto m = Machine48();
	ExpectFailedStoreKeeps(*m, file, dir);
}

TEST(SnaStoreFailure, FullFileSystemKeepsThePreviousSnapshot)
{
	eTempDir dir;
	eTinyFileSystem fs(dir.path);
	if(!fs.mounted)
		GTEST_SKIP() << "cannot mount a small tmpfs on " << dir.path << " (needs root and mount permission)";
	auto m = Machine48();
	const std::string file = dir.File("state.sna");
	ASSERT_TRUE(xSnapshot::Store(m.get(), file.c_str()));
	ASSERT_EQ(ReadBytes(file).size(), 49179u);
	m->CPU()->pc = 0x4321;
	FillPattern(m->Memory()->PagePtr(RAM_5), 9);
	ExpectFailedStoreKeeps(*m, file, dir);
}

TEST(SnaStore, ReplacesThePreviousFileWholeAndLeavesNoTemporary)
{
	eTempDir dir;
	const std::string file = dir.File("state.sna");
	WriteFile(file, std::vector<byte>(200000, 0x5A));
	auto m = Machine48();
	ASSERT_TRUE(xSnapshot::Store(m.get(), file.c_str()));
	const std::vector<byte> d = ReadBytes(file);
	ASSERT_EQ(d.size(), 49179u) << "the new file, not the old one's tail";
	EXPECT_EQ(dir.Names(), std::vector<std::string>{"state.sna"});
	EXPECT_EQ(d[27], Pattern(705, 0));
}
