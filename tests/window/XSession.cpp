#include "tests/window/XSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/TestData.h"

namespace xTest
{
namespace
{
constexpr char HELP_SHOWN_OPTIONS[] =
	"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Zorvexa>\n    <Options>\n        <help_shown>on</help_shown>\n"
	"    </Options>\n</Zorvexa>\n";

bool FileExists(const std::string& path)
{
	return access(path.c_str(), F_OK) == 0;
}

using namespace std::chrono_literals;

struct eSpawn
{
	std::vector<std::string> args;
	std::vector<std::string> env;
	std::string dir;	   // working directory; empty: the test's own
	std::string log;	   // standard output and error go here; empty: inherited
	int display_fd = -1; // becomes descriptor 3 (Xvfb's -displayfd)
};

pid_t Spawn(const eSpawn& s)
{
	const pid_t pid = fork();
	if(pid != 0)
		return pid;
	for(const std::string& e : s.env)
		putenv(const_cast<char*>(e.c_str()));
	if(!s.dir.empty() && chdir(s.dir.c_str()) != 0)
		_exit(126);
	if(s.display_fd >= 0)
		dup2(s.display_fd, 3);
	if(!s.log.empty())
	{
		const int fd = open(s.log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
		if(fd >= 0)
		{
			dup2(fd, 1);
			dup2(fd, 2);
		}
	}
	else
	{
		const int null = open("/dev/null", O_WRONLY);
		dup2(null, 1);
	}
	std::vector<char*> argv;
	for(const std::string& a : s.args)
		argv.push_back(const_cast<char*>(a.c_str()));
	argv.push_back(nullptr);
	execvp(argv[0], argv.data());
	_exit(127);
}

int Wait(pid_t pid, std::chrono::milliseconds timeout)
{
	const auto end = std::chrono::steady_clock::now() + timeout;
	for(;;)
	{
		int status = 0;
		if(waitpid(pid, &status, WNOHANG) == pid)
			return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		if(std::chrono::steady_clock::now() >= end)
			return -1;
		std::this_thread::sleep_for(5ms);
	}
}

void Kill(pid_t& pid)
{
	if(pid <= 0)
		return;
	kill(pid, SIGKILL);
	waitpid(pid, nullptr, 0);
	pid = -1;
}

bool Have(const char* program)
{
	std::string command = "command -v ";
	command += program;
	command += " >/dev/null 2>&1";
	return std::system(command.c_str()) == 0;
}

std::string Seconds(std::chrono::milliseconds t)
{
	char text[32];
	std::snprintf(text, sizeof(text), "%.3f", t.count() / 1000.0);
	return text;
}
} // namespace

eXSession::~eXSession()
{
	Kill(program);
	Kill(xvfb);
	if(!fbdir.empty())
	{
		std::string command = "rm -rf '";
		command += fbdir;
		command += "'";
		if(std::system(command.c_str()) != 0)
			std::perror(fbdir.c_str());
	}
}

std::string eXSession::Missing()
{
	std::string missing;
	if(!Have("Xvfb"))
		missing += "Xvfb (Debian package xvfb) ";
	if(!Have("xdotool"))
		missing += "xdotool (Debian package xdotool) ";
	return missing;
}

bool eXSession::Start()
{
	char tmpl[] = "/tmp/zorvexa-x-XXXXXX";
	if(!mkdtemp(tmpl))
		return false;
	fbdir = tmpl;
	int fds[2];
	if(pipe(fds) != 0)
		return false;
	eSpawn s;
	// -noreset: SDL opens and closes a first connection to probe the display; a server
	// that resets once its last client has gone refuses the real one for a while.
	s.args = {"Xvfb", "-displayfd", "3", "-screen", "0", "400x240x16", "-fbdir", fbdir, "-nolisten", "tcp", "-noreset"};
	s.display_fd = fds[1];
	s.log = fbdir + "/xvfb.log";
	xvfb = Spawn(s);
	close(fds[1]);
	// Xvfb writes the display number once it accepts clients; a failed start closes the pipe.
	char number[16] = {};
	for(size_t n = 0; n + 1 < sizeof(number) && read(fds[0], number + n, 1) == 1 && number[n] != '\n'; ++n)
		;
	close(fds[0]);
	number[std::strcspn(number, "\n")] = '\0';
	if(!number[0])
		return false;
	char name[24];
	std::snprintf(name, sizeof(name), ":%s", number);
	display = std::string(name);
	return true;
}

bool eXSession::Run(const std::string& path, const std::string& dir, const std::vector<std::string>& env)
{
	if(display.empty() || program > 0)
		return false;
	// A start without an options file is a first start, which shows the help screen: the
	// sessions start as after it unless a test wrote a file of its own.
	if(!FileExists(dir + "/zorvexa.xml") && !WriteTextFile(dir + "/zorvexa.xml", HELP_SHOWN_OPTIONS))
		return false;
	eSpawn s;
	s.args = {path};
	s.env = env;
	s.env.push_back("DISPLAY=" + display);
	// In a sanitizer build the leak checker runs at exit; the X libraries' own leaks are
	// not the program's.
	s.env.push_back("LSAN_OPTIONS=suppressions=" + SourceDir() + "/tests/window/lsan.supp");
	s.dir = dir;
	s.log = log = dir + "/program.log";
	exit_status = -1;
	program = Spawn(s);
	return program > 0;
}

int eXSession::WaitExit(std::chrono::milliseconds timeout)
{
	if(program > 0)
	{
		exit_status = Wait(program, timeout);
		if(exit_status >= 0)
			program = -1;
	}
	return exit_status;
}

bool eXSession::Running()
{
	return program > 0 && WaitExit(0ms) < 0;
}

std::string eXSession::Log() const
{
	std::string text;
	if(!log.empty())
		ReadFile(log, &text);
	return text;
}

bool eXSession::Xdotool(const std::vector<std::string>& actions)
{
	if(!Running())
		return false;
	eSpawn s;
	s.args = {"xdotool", "search", "--sync", "--name", "^Zorvexa$", "windowfocus", "--sync"};
	s.args.insert(s.args.end(), actions.begin(), actions.end());
	s.env = {"DISPLAY=" + display};
	pid_t pid = Spawn(s);
	const int status = Wait(pid, 20s);
	if(status < 0)
		Kill(pid);
	// A key that ends the program (quit) leaves the release without a window to go to:
	// the window closes a moment before the process ends.
	return status == 0 || (status > 0 && WaitExit(10s) >= 0);
}

bool eXSession::Tap(const std::string& key, int times, std::chrono::milliseconds hold)
{
	for(int i = 0; i < times; ++i)
		if(!Chord({key}, hold))
			return false;
	return true;
}

bool eXSession::Chord(const std::vector<std::string>& keys, std::chrono::milliseconds hold)
{
	std::vector<std::string> actions;
	for(const std::string& k : keys)
		actions.insert(actions.end(), {"keydown", k});
	actions.insert(actions.end(), {"sleep", Seconds(hold)});
	for(auto k = keys.rbegin(); k != keys.rend(); ++k)
		actions.insert(actions.end(), {"keyup", *k});
	// Let the release reach the program before the next key goes down.
	actions.insert(actions.end(), {"sleep", Seconds(hold)});
	return Xdotool(actions);
}

bool eXSession::Release(const std::vector<std::string>& keys)
{
	eSpawn s;
	s.args = {"xdotool"};
	for(const std::string& k : keys)
		s.args.insert(s.args.end(), {"keyup", k});
	s.env = {"DISPLAY=" + display};
	pid_t pid = Spawn(s);
	const int status = Wait(pid, 20s);
	if(status < 0)
		Kill(pid);
	return status == 0;
}

bool eXSession::Press(const std::vector<std::string>& keys)
{
	std::vector<std::string> actions;
	for(const std::string& k : keys)
		actions.insert(actions.end(), {"keydown", k, "sleep", Seconds(HOLD)});
	return Xdotool(actions);
}

bool eXSession::Grab(eFrame* frame) const
{
	return !fbdir.empty() && frame->Read(fbdir + "/Xvfb_screen0");
}
} // namespace xTest
