// The file-type registry: lookup by extension and the ZIP walk over archives in memory.

#include <gtest/gtest.h>


#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/FileType.h"
#include "platform/FileTypeZip.h"
#include "tests/support/TestData.h"
#include "tests/support/ZipBuilder.h"

using namespace xPlatform;

namespace
{
// Types registered by this test: "tst" accepts data starting with 'T', "rej" refuses all.
struct eProbeType : public eFileType
{
	eProbeType(const char* ext, bool accept) : ext(ext), accept(accept) {}
	bool Open(const void* data, size_t size) override
	{
		opened.emplace_back(static_cast<const char*>(data), size);
		return accept && size && static_cast<const char*>(data)[0] == 'T';
	}
	const char* Extension() const override { return ext; }
	const char* ext;
	bool accept;
	std::vector<std::string> opened;
};
eProbeType probe_tst("tst", true);
eProbeType probe_rej("rej", false);
eFileTypeZIP probe_zip; // the registry's ZIP type is registered with the real ones

void Clear()
{
	probe_tst.opened.clear();
	probe_rej.opened.clear();
}
} // namespace

TEST(FileType, FindByExtension)
{
	const std::pair<const char*, eFileType*> cases[] = {
		{"GAME.TST", &probe_tst}, {"game.Tst", &probe_tst}, {"/a/b/game.tst", &probe_tst},
		{"tst", &probe_tst},		 // no dot: the whole name is the extension
		{"a.b/c", nullptr},		 // extension "b/c"
		{"game.", nullptr},		 // empty extension
		{"", nullptr},
		{"game.tstx", nullptr},
		{"game.averyveryverylongextension", nullptr},
	};
	for(const auto& [name, type] : cases)
		EXPECT_EQ(eFileType::FindByName(name), type) << name;
	EXPECT_NE(eFileType::FindByName("game.tst.zip"), nullptr);
	EXPECT_STREQ(eFileType::FindByName("game.tst.zip")->Extension(), "zip");
}

TEST(FileTypeZip, FirstMemberThatOpensWins)
{
	Clear();
	const std::string zip = xTest::MakeZip({{"readme.txt", "hello"}, {"a.rej", "Tno"}, {"dir/first.tst", "Xbad"},
		{"dir/second.tst", "Tgood"}, {"third.tst", "Tlater"}});
	EXPECT_TRUE(probe_zip.Open(zip.data(), zip.size()));
	EXPECT_EQ(probe_rej.opened, std::vector<std::string>{"Tno"});
	EXPECT_EQ(probe_tst.opened, (std::vector<std::string>{"Xbad", "Tgood"}));
}

TEST(FileTypeZip, ArchiveWithNothingAcceptedFails)
{
	Clear();
	const std::string zip = xTest::MakeZip({{"readme.txt", "hello"}, {"x.rej", "T"}});
	EXPECT_FALSE(probe_zip.Open(zip.data(), zip.size()));
	const std::string junk = "PK\x03\x04 this is not an archive";
	EXPECT_FALSE(probe_zip.Open(junk.data(), junk.size()));
	EXPECT_FALSE(probe_zip.Open("", 0));
}

TEST(FileTypeZip, NestedArchivesOpenDownToTheBound)
{
	Clear();
	std::string zip = xTest::MakeZip({{"inner.tst", "Tdeep"}});
	for(int level = 1; level < eFileTypeZIP::MAX_DEPTH; ++level)
		zip = xTest::MakeZip({{"level.zip", zip}});
	EXPECT_TRUE(probe_zip.Open(zip.data(), zip.size()));
	EXPECT_EQ(probe_tst.opened.size(), 1u);
	Clear();
	zip = xTest::MakeZip({{"too_deep.zip", zip}});
	testing::internal::CaptureStderr();
	EXPECT_FALSE(probe_zip.Open(zip.data(), zip.size()));
	EXPECT_NE(testing::internal::GetCapturedStderr().find("nested too deep"), std::string::npos);
	EXPECT_TRUE(probe_tst.opened.empty());
}

TEST(FileTypeZip, TruncatedArchiveNeverReadsOutside)
{
	Clear();
	const std::string zip = xTest::MakeZip({{"a.tst", std::string(5000, 'T')}});
	for(size_t cut : {size_t(0), size_t(10), size_t(40), zip.size() / 2, zip.size() - 30})
	{
		const std::vector<char> part(zip.begin(), zip.begin() + long(cut));
		EXPECT_FALSE(probe_zip.Open(part.data(), part.size())) << cut;
	}
}
