#pragma once
// Folders where every write fails, for the tests of the stores: read-only folders and tiny
// file systems. Both need root and mount permission (or, for read-only, plain permissions
// when not root); a test skips with a message when it cannot make one. Mounts live in a
// mount namespace of the test process alone, so none outlives it, even after a crash.

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace xTest
{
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

// A small tmpfs over a folder (size as mount takes it, "64k"): a store fails once it is full.
class eTinyFileSystem
{
public:
	eTinyFileSystem(const std::string& dir, const char* size) : dir(dir)
	{
		const std::string options = std::string("size=") + size;
		mounted = PrivateMounts() && mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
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

// Fills a file system up to its last byte with one file.
inline void FillUp(const std::string& file)
{
	FILE* f = std::fopen(file.c_str(), "wb");
	if(!f)
		return;
	const std::string block(4096, 'f');
	while(std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0)
	{
	}
	for(char c = 'f'; std::fputc(c, f) != EOF && std::fflush(f) == 0;)
	{
	}
	std::fclose(f);
}
} // namespace xTest
