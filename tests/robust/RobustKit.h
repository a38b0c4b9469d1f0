#pragma once
// What the tests of bad files and failing stores share: a working directory laid out as
// the program expects (ROMs and font) with the whole system in it, small good files of each
// kind, and pictures of a folder's contents to show that nothing in it changed.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Report.h"
#include "options/MachineOptions.h"
#include "platform/VazezeHandler.h"
#include "tests/options/OptionsGuard.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/tape/ImageBuilder.h"
#include "tools/runner/Headless.h"

namespace xTest
{
inline std::string AsText(const eBytes& bytes)
{
	return std::string(bytes.begin(), bytes.end());
}

inline void WriteFile(const std::string& path, const std::string& data)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr) << path;
	std::fwrite(data.data(), 1, data.size(), f);
	std::fclose(f);
}

inline eBytes ReadBytes(const std::string& path)
{
	std::string text;
	ReadFile(path, &text);
	return eBytes(text.begin(), text.end());
}

// A tape of two standard blocks: a BASIC header and 200 bytes of data.
inline eBytes GoodTap()
{
	eBytes header = {0x00, 'r', 'o', 'b', 'u', 's', 't', ' ', ' ', ' ', ' ', 200, 0, 10, 0, 200, 0};
	eBytes tap = TapEntry(RomBlock(0x00, header));
	Append(tap, TapEntry(RomBlock(0xFF, eBytes(200, 0x5A))));
	return tap;
}

// Every file below a folder with its contents; folders as "name/".
inline std::map<std::string, std::string> FolderContents(const std::string& dir)
{
	std::map<std::string, std::string> files;
	DIR* d = opendir(dir.c_str());
	if(!d)
		return files;
	while(const dirent* e = readdir(d))
	{
		const std::string name = e->d_name;
		if(name == "." || name == "..")
			continue;
		const std::string path = dir + "/" + name;
		struct stat st;
		if(lstat(path.c_str(), &st) != 0)
			continue;
		if(S_ISDIR(st.st_mode))
		{
			files[name + "/"] = "";
			for(const auto& [inner, data] : FolderContents(path))
				files[name + "/" + inner] = data;
		}
		else if(S_ISREG(st.st_mode))
			ReadFile(path, &files[name]);
		else
			files[name] = "(special)";
	}
	closedir(d);
	return files;
}

// The whole system with its machine in a fresh working directory, options at defaults.
class eSystemFixture : public testing::Test
{
protected:
	void SetUp() override
	{
		root = std::make_unique<eRomRoot>(eRomSet::Shared);
		if(!root->Missing().empty())
			GTEST_SKIP() << root->Missing();
		guard = std::make_unique<eOptionsGuard>();
		system = std::make_unique<xTools::eHeadless>();
		xPlatform::OpLastFile("/");
	}
	void TearDown() override
	{
		system.reset();
		guard.reset();
		root.reset();
	}
	xPlatform::eVazezeHandler& Handler() { return system->Handler(); }
	eVazeze& Machine() { return system->Machine(); }
	std::string Path(const std::string& name) const { return root->Dir() + "/" + name; }

	// Runs `fn` and returns what went to standard error.
	template<class Fn> static std::string StderrOf(Fn fn)
	{
		testing::internal::CaptureStderr();
		fn();
		return testing::internal::GetCapturedStderr();
	}
	// Exactly one line on standard error and an error on the status line, both holding
	// every one of the texts.
	static testing::AssertionResult ReportedOnce(const std::string& err, unsigned serial_before,
		const std::vector<std::string>& texts)
	{
		if(std::count(err.begin(), err.end(), '\n') != 1 || err.rfind("zorvexa: ", 0) != 0)
			return testing::AssertionFailure() << "standard error holds \"" << err << "\"";
		const eReport& r = LastReport();
		if(r.serial == serial_before || !r.error)
			return testing::AssertionFailure() << "no error on the status line";
		for(const std::string& t : texts)
		{
			if(err.find(t) == std::string::npos || std::string(r.text).find(t) == std::string::npos)
				return testing::AssertionFailure() << "\"" << t << "\" missing in \"" << err << "\" / \"" << r.text << "\"";
		}
		return testing::AssertionSuccess();
	}

	std::unique_ptr<eRomRoot> root;
	std::unique_ptr<eOptionsGuard> guard;
	std::unique_ptr<xTools::eHeadless> system;
};
} // namespace xTest
