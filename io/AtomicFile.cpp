#include "io/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "io/FileKind.h"

namespace xIo
{
namespace
{
constexpr char TEMP_MARK[] = ".zorvexa-tmp-";
constexpr size_t RANDOM_CHARS = 6; // the XXXXXX of mkstemp
constexpr int MAX_LINKS = 40;	   // as the kernel allows in one path
constexpr long DEFAULT_NAME_MAX = 255;

// The folder part of a path with its final '/', "" (the working directory) when it has none.
std::string FolderOf(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const char* FolderOrDot(const std::string& folder)
{
	return folder.empty() ? "." : folder.c_str();
}

// The text of a symbolic link, made relative to the link's own folder.
bool ReadLink(const std::string& path, off_t size, std::string* to)
{
	std::vector<char> link(size_t(size > 0 ? size : PATH_MAX) + 1);
	const ssize_t n = readlink(path.c_str(), link.data(), link.size() - 1);
	if(n <= 0)
		return false;
	const std::string text(link.data(), size_t(n));
	*to = text[0] == '/' ? text : FolderOf(path) + text;
	return true;
}

bool SameFolder(const std::string& a, const std::string& b)
{
	struct stat sa, sb;
	return stat(FolderOrDot(FolderOf(a)), &sa) == 0 && stat(FolderOrDot(FolderOf(b)), &sb) == 0 && sa.st_dev == sb.st_dev &&
		sa.st_ino == sb.st_ino;
}

// Where a store to `name` may go: the name itself when it is a regular file or free, the
// file a link names when `links` allows it; false with the reason otherwise.
bool Resolve(const std::string& name, eAtomicFile::eLinks links, std::string* to, std::string* error)
{
	struct stat st;
	if(lstat(name.c_str(), &st) != 0)
	{
		if(errno != ENOENT)
		{
			*error = std::string("it cannot be examined: ") + std::strerror(errno);
			return false;
		}
		*to = name;
		return true;
	}
	if(S_ISLNK(st.st_mode))
	{
		if(links == eAtomicFile::NO_LINKS)
		{
			*error = "it is a symbolic link, which is never followed for this file";
			return false;
		}
		std::string linked;
		struct stat lt;
		if(!ReadLink(name, st.st_size, &linked) || lstat(linked.c_str(), &lt) != 0 || !S_ISREG(lt.st_mode) ||
			lt.st_uid != geteuid() || !SameFolder(name, linked))
		{
			*error = "it is a symbolic link to something other than the user's own file beside it";
			return false;
		}
		*to = linked;
		return true;
	}
	if(!S_ISREG(st.st_mode))
	{
		*error = std::string("it is ") + KindOf(st.st_mode) + ", which is never replaced";
		return false;
	}
	*to = name;
	return true;
}

// A folder is cleaned of stale temporary files the first time a run writes into it.
void CleanOnce(const std::string& folder)
{
	static std::set<std::string> cleaned;
	if(cleaned.insert(folder).second)
		eAtomicFile::RemoveStale(folder.c_str());
}

// The new file gets the owner, group and mode of the file it replaces (the owner only when
// the process may give it, as root); a new file the usual permissions under the umask
// (mkstemp alone would make it private).
void TakeOwnership(int fd, const std::string& target)
{
	struct stat st;
	if(stat(target.c_str(), &st) == 0)
	{
		if(fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, uid_t(-1), st.st_gid) != 0)
			errno = 0; // not allowed: the file keeps the process's group, as any new file
		fchmod(fd, st.st_mode & 07777);
		return;
	}
	const mode_t mask = umask(0);
	umask(mask);
	fchmod(fd, 0666 & ~mask);
}

// The process id inside a temporary file's name, or 0 when the name is no such file.
long TemporaryOwner(const char* name)
{
	const char* mark = std::strstr(name, TEMP_MARK);
	if(!mark || mark == name)
		return 0;
	for(const char* next; (next = std::strstr(mark + 1, TEMP_MARK)) != nullptr;)
		mark = next;
	const char* p = mark + sizeof(TEMP_MARK) - 1;
	long pid = 0;
	const char* digits = p;
	while(std::isdigit(static_cast<unsigned char>(*p)) && p - digits < 10)
		pid = pid * 10 + (*p++ - '0');
	if(p == digits || *p++ != '-')
		return 0;
	for(size_t i = 0; i < RANDOM_CHARS; ++i)
	{
		if(!std::isalnum(static_cast<unsigned char>(p[i])))
			return 0;
	}
	return p[RANDOM_CHARS] == '\0' && pid > 0 ? pid : 0;
}

bool Running(long pid)
{
	return pid == long(getpid()) || kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}
} // namespace

std::string eAtomicFile::Target(const char* name)
{
	std::string path = name;
	for(int hop = 0; hop < MAX_LINKS; ++hop)
	{
		struct stat st;
		std::string to;
		if(lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || !ReadLink(path, st.st_size, &to))
			break;
		path = to;
	}
	return path;
}

void eAtomicFile::CleanBeside(const char* path)
{
	CleanOnce(FolderOf(path));
}

std::string eAtomicFile::TemporaryPrefix(const std::string& target)
{
	const std::string folder = FolderOf(target);
	const std::string suffix = TEMP_MARK + std::to_string(long(getpid())) + "-";
	long name_max = pathconf(FolderOrDot(folder), _PC_NAME_MAX);
	if(name_max <= 0)
		name_max = DEFAULT_NAME_MAX;
	std::string name = target.substr(folder.size());
	const size_t room = size_t(name_max) > suffix.size() + RANDOM_CHARS ? size_t(name_max) - suffix.size() - RANDOM_CHARS : 1;
	if(name.size() > room)
		name.resize(room);
	return folder + name + suffix;
}

bool IsTemporaryName(const char* name)
{
	return TemporaryOwner(name) != 0;
}

eAtomicFile::eAtomicFile(const char* name, eLinks links)
{
	if(!Resolve(name, links, &target, &error))
		return;
	CleanOnce(FolderOf(target));
	const std::string pattern = TemporaryPrefix(target) + "XXXXXX";
	std::vector<char> tmpl(pattern.begin(), pattern.end());
	tmpl.push_back('\0');
	const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
	if(fd < 0)
	{
		error = std::string("no file can be created in its folder: ") + std::strerror(errno);
		return;
	}
	temp = tmpl.data();
	TakeOwnership(fd, target);
	file = fdopen(fd, "wb");
	if(!file)
	{
		error = std::string("no file can be created in its folder: ") + std::strerror(errno);
		close(fd);
		Discard();
	}
}

eAtomicFile::~eAtomicFile()
{
	Discard();
}

bool eAtomicFile::Finish(eLoadError* why)
{
	if(finished)
		return !temp.empty();
	finished = true;
	if(!file)
		return Fail(why, "%s", error.c_str());
	// A write that failed earlier leaves only the stream's error flag behind.
	const bool written = std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0;
	const int saved = errno;
	const bool closed = std::fclose(file) == 0;
	file = nullptr;
	if(written && closed)
		return true;
	Discard();
	return Fail(why, "writing failed: %s", std::strerror(written ? errno : saved ? saved : EIO));
}

// What was put at the target while the file was written is checked once more: a device or
// FIFO that took the name in the meantime is not replaced either.
bool eAtomicFile::StillReplaceable(eLoadError* why) const
{
	struct stat st;
	if(lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode))
		return true;
	return Fail(why, "it became %s while it was written, which is never replaced", KindOf(st.st_mode));
}

void eAtomicFile::AfterStore(const std::string& stored) const
{
	RemoveStale(FolderOf(stored).c_str());
}

bool eAtomicFile::Commit(eLoadError* why)
{
	if(!Finish(why))
		return false;
	if(!StillReplaceable(why))
	{
		Discard();
		return false;
	}
	if(std::rename(temp.c_str(), target.c_str()) != 0)
	{
		const int saved = errno;
		Discard();
		return Fail(why, "the finished file cannot take its name: %s", std::strerror(saved));
	}
	temp.clear();
	AfterStore(target);
	return true;
}

eAtomicFile::eNew eAtomicFile::CommitNew(const char* name, eLoadError* why)
{
	if(!Finish(why))
		return NEW_FAILED;
	// Both calls fail with EEXIST rather than replace; link serves file systems without
	// the rename flag.
	int result = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name, RENAME_NOREPLACE);
	if(result != 0 && (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP))
	{
		result = link(temp.c_str(), name);
		if(result == 0)
			unlink(temp.c_str());
	}
	if(result == 0)
	{
		temp.clear();
		AfterStore(name);
		return NEW_STORED;
	}
	if(errno == EEXIST)
		return NEW_NAME_TAKEN;
	const int saved = errno;
	Discard();
	Fail(why, "the finished file cannot take its name: %s", std::strerror(saved));
	return NEW_FAILED;
}

void eAtomicFile::Discard()
{
	if(file)
		std::fclose(file);
	file = nullptr;
	if(!temp.empty())
		unlink(temp.c_str());
	temp.clear();
}

int eAtomicFile::RemoveStale(const char* folder)
{
	const std::string dir = *folder ? folder : ".";
	DIR* d = opendir(dir.c_str());
	if(!d)
		return 0;
	int removed = 0;
	while(const dirent* e = readdir(d))
	{
		const long pid = TemporaryOwner(e->d_name);
		if(!pid || Running(pid))
			continue;
		const std::string path = dir + (dir.back() == '/' ? "" : "/") + e->d_name;
		struct stat st;
		if(lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0)
			++removed;
	}
	closedir(d);
	return removed;
}
} // namespace xIo
