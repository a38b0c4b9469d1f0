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
#include <vector>

namespace xIo
{
namespace
{
constexpr char TEMP_MARK[] = ".zorvexa-tmp-";
constexpr size_t RANDOM_CHARS = 6; // the XXXXXX of mkstemp
constexpr int MAX_LINKS = 40;	   // as the kernel allows in one path

} // namespace

std::string eAtomicFile::Target(const char* name)
{
	std::string path = name;
	for(int hop = 0; hop < MAX_LINKS; ++hop)
	{
		struct stat st;
		if(lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
			break;
		std::vector<char> link(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
		const ssize_t n = readlink(path.c_str(), link.data(), link.size() - 1);
		if(n <= 0)
			break;
		const std::string to(link.data(), size_t(n));
		const size_t slash = path.rfind('/');
		path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
	}
	return path;
}

namespace
{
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

bool IsTemporaryName(const char* name)
{
	return TemporaryOwner(name) != 0;
}

eAtomicFile::eAtomicFile(const char* name) : target(Target(name))
{
	std::string pattern = target + TEMP_MARK + std::to_string(long(getpid())) + "-XXXXXX";
	std::vector<char> tmpl(pattern.begin(), pattern.end());
	tmpl.push_back('\0');
	const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
	if(fd < 0)
	{
		error = std::strerror(errno);
		return;
	}
	temp = tmpl.data();
	fchmod(fd, TargetMode());
	file = fdopen(fd, "wb");
	if(!file)
	{
		error = std::strerror(errno);
		close(fd);
		Discard();
	}
}

// The replacement keeps the mode of the file it replaces; a new file gets the usual
// permissions under the process's umask (mkstemp alone would make it private).
mode_t eAtomicFile::TargetMode() const
{
	struct stat st;
	if(stat(target.c_str(), &st) == 0)
		return st.st_mode & 07777;
	const mode_t mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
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
		return Fail(why, "no file can be created in its folder: %s", error.c_str());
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

bool eAtomicFile::Commit(eLoadError* why)
{
	if(!Finish(why))
		return false;
	if(std::rename(temp.c_str(), target.c_str()) != 0)
	{
		const int saved = errno;
		Discard();
		return Fail(why, "the finished file cannot take its name: %s", std::strerror(saved));
	}
	temp.clear();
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
