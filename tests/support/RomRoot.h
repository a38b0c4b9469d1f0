#pragma once
// A temporary working directory laid out as the program expects (res/rom, res/font), with
// the ROM images a test chooses, so that tests never depend on what the developer has in
// the project's own res/. The project's built service ROM and font are copied in.
// The constructor changes into it; the destructor changes back and removes it.

#include <string>

namespace xTest
{
enum class eRomSet
{
	Shared,	 // the ROM images of the shared test data (sos128, sos48, dos513f)
	OpenSE,	 // Debian's opense-basic replacement firmware, no TR-DOS
};

class eRomRoot
{
public:
	explicit eRomRoot(eRomSet set);
	~eRomRoot();
	eRomRoot(const eRomRoot&) = delete;
	eRomRoot& operator=(const eRomRoot&) = delete;

	// Empty when every image was found; otherwise why not (the test should skip).
	const std::string& Missing() const { return missing; }
	const std::string& Dir() const { return dir; }

private:
	void Copy(const std::string& from, const std::string& to);

	std::string dir;
	std::string old_cwd;
	std::string missing;
};
} // namespace xTest

// Skips the test when the ROM set is not available.
#define ZORVEXA_ROM_ROOT(var, set)                                                                 \
	xTest::eRomRoot var(set);                                                                      \
	if(!var.Missing().empty())                                                                     \
	GTEST_SKIP() << var.Missing()
