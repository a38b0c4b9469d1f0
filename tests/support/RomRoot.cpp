/*
 * Builds a throwaway directory tree, copies the chosen ROM images and the font into it and makes
 * it the working directory until destruction. A failed copy does not stop the constructor: the
 * failures gather in one message, which the caller checks before using the tree.
 */
#include "tests/support/RomRoot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/support/TestData.h"

namespace xTest
{
namespace
{
bool Exists(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}
} // namespace

eRomRoot::eRomRoot(eRomSet set)
{
	char tmpl[] = "/tmp/zorvexa-root-XXXXXX";
	dir = mkdtemp(tmpl);
	mkdir((dir + "/res").c_str(), 0755);
	mkdir((dir + "/res/rom").c_str(), 0755);
	mkdir((dir + "/res/font").c_str(), 0755);
	const std::string src = SourceDir() + "/res/";
	Copy(src + "rom/service.rom", dir + "/res/rom/service.rom");
	Copy(src + "font/spxtrm4f.fnt", dir + "/res/font/spxtrm4f.fnt");
	if(set == eRomSet::Shared)
	{
		for(const char* name : {"sos128.rom", "sos48.rom", "dos513f.rom"})
			Copy(TestDataDir() + "/roms/" + name, dir + "/res/rom/" + name);
	}
	else
	{
		// These images take the file names of the shared set, so the program finds either set in
		// the same way.
		Copy("/usr/share/spectrum-roms/opense-stub.rom", dir + "/res/rom/sos128.rom");
		Copy("/usr/share/spectrum-roms/opense.rom", dir + "/res/rom/sos48.rom");
	}
	char* cwd = getcwd(nullptr, 0);
	old_cwd = cwd;
	std::free(cwd);
	if(chdir(dir.c_str()) != 0)
		missing += "cannot enter " + dir;
}

eRomRoot::~eRomRoot()
{
	// Leaves the directory first, so that the process is not left standing in a deleted one.
	if(chdir(old_cwd.c_str()) != 0)
		std::perror("chdir");
	std::system(("rm -rf '" + dir + "'").c_str());
}

void eRomRoot::Copy(const std::string& from, const std::string& to)
{
	std::string data;
	if(!Exists(from) || !ReadFile(from, &data))
	{
		// Two absent files a and b give "missing a, b".
		missing += (missing.empty() ? "missing " : ", ") + from;
		return;
	}
	FILE* f = std::fopen(to.c_str(), "wb");
	if(!f || std::fwrite(data.data(), 1, data.size(), f) != data.size())
		missing += (missing.empty() ? "cannot write " : ", ") + to;
	if(f)
		std::fclose(f);
}
} // namespace xTest
