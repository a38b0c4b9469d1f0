#pragma once
// eShellFixture: a headless handler on the shared ROMs in a working folder of its own, for
// the tests of the shell's commands and buttons. A test's SetUp calls Start and returns
// when it skipped (the shared ROMs are missing).
//
//   void SetUp() override
//   {
//       Start(20, KEEP_OPTIONS);
//       if(IsSkipped())
//           return;
//       ...
//   }

#include <gtest/gtest.h>

#include <memory>

#include "tests/options/OptionsGuard.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"

class eShellFixture : public testing::Test
{
protected:
	enum eOptions
	{
		OPTIONS_AS_THEY_ARE,
		KEEP_OPTIONS // the options are put back as they were after the test
	};
	// The handler, after `frames` loop steps.
	void Start(int frames, eOptions options = OPTIONS_AS_THEY_ARE)
	{
		root = std::make_unique<xTest::eRomRoot>(xTest::eRomSet::Shared);
		if(!root->Missing().empty())
			GTEST_SKIP() << root->Missing();
		h = std::make_unique<xTools::eHeadless>();
		if(options == KEEP_OPTIONS)
			guard = std::make_unique<eOptionsGuard>();
		h->RunFrames(frames);
	}
	void TearDown() override
	{
		guard.reset();
		h.reset();
		root.reset();
	}

	std::unique_ptr<xTest::eRomRoot> root;
	std::unique_ptr<xTools::eHeadless> h;
	std::unique_ptr<eOptionsGuard> guard;
};
