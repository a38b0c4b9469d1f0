// The file-type registry: lookup by extension and the ZIP walk over archives in memory,
// with the bounds and checks that keep a damaged archive from passing on bad bytes.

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
	bool Open(const void* data, size_t size, eLoadError* why) override
	{
		opened.emplace_back(static_cast<const char*>(data), size);
		if(accept && size && static_cast<const char*>(data)[0] == 'T')
			return true;
		return Fail(why, "probe says no");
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

bool OpenZip(const std::string& zip, eLoadError* why = nullptr)
{
	return probe_zip.Open(zip.data(), zip.size(), why);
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
	EXPECT_TRUE(OpenZip(zip));
	EXPECT_EQ(probe_rej.opened, std::vector<std::string>{"Tno"});
	EXPECT_EQ(probe_tst.opened, (std::vector<std::string>{"Xbad", "Tgood"}));
}

TEST(FileTypeZip, ArchiveWithNothingAcceptedFailsAndSaysWhy)
{
	Clear();
	const struct
	{
		const char* name;
		std::string zip;
		const char* why;
	} cases[] = {
		{"no known member", xTest::MakeZip({{"readme.txt", "hello"}}), "holds no file of a type"},
		{"the last refusal is named", xTest::MakeZip({{"readme.txt", "hello"}, {"x.rej", "T"}}), "x.rej: probe says no"},
		{"not an archive", "PK\x03\x04 this is not an archive", "not a ZIP archive"},
		{"empty", "", "not a ZIP archive"},
	};
	for(const auto& c : cases)
	{
		eLoadError why;
		EXPECT_FALSE(OpenZip(c.zip, &why)) << c.name;
		EXPECT_NE(why.text.find(c.why), std::string::npos) << c.name << ": " << why.text;
	}
}

TEST(FileTypeZip, NestedArchivesOpenDownToTheBound)
{
	Clear();
	std::string zip = xTest::MakeZip({{"inner.tst", "Tdeep"}});
	for(int level = 1; level < eFileTypeZIP::MAX_DEPTH; ++level)
		zip = xTest::MakeZip({{"level.zip", zip}});
	EXPECT_TRUE(OpenZip(zip));
	EXPECT_EQ(probe_tst.opened.size(), 1u);
	Clear();
	zip = xTest::MakeZip({{"too_deep.zip", zip}});
	eLoadError why;
	EXPECT_FALSE(OpenZip(zip, &why));
	EXPECT_NE(why.text.find("nested too deep"), std::string::npos) << why.text;
	EXPECT_EQ(why.text.rfind("too_deep.zip: level.zip: ", 0), 0u) << "the path to the refusal: " << why.text;
	EXPECT_TRUE(probe_tst.opened.empty());
}

TEST(FileTypeZip, TruncatedArchiveNeverReadsOutside)
{
	Clear();
	const std::string zip = xTest::MakeZip({{"a.tst", std::string(5000, 'T')}});
	for(size_t cut : {size_t(0), size_t(10), size_t(40), zip.size() / 2, zip.size() - 30})
	{
		const std::vector<char> part(zip.begin(), zip.begin() + long(cut));
		EXPECT_FALSE(probe_zip.Open(part.data(), part.size(), nullptr)) << cut;
	}
}

// One flipped byte in a member's data: stored members have no other check than the CRC,
// deflated ones usually still inflate.
TEST(FileTypeZip, MemberWithAFlippedByteIsRefused)
{
	for(int method : {0, Z_DEFLATED})
	{
		Clear();
		const std::string data = "T" + std::string(3000, 'a') + "the middle" + std::string(3000, 'b');
		std::string zip = xTest::MakeZip({{"game.tst", data}, {"other.tst", "Tsecond"}}, method);
		ASSERT_TRUE(OpenZip(zip));
		ASSERT_EQ(probe_tst.opened.size(), 1u);
		Clear();
		const size_t at = method ? zip.find("game.tst") + 8 + 5 : zip.find("the middle");
		ASSERT_NE(at, std::string::npos);
		zip[at] = char(zip[at] ^ 0x04);
		eLoadError why;
		// The second member still opens: the damaged one is passed over, not loaded.
		EXPECT_TRUE(OpenZip(zip, &why)) << method;
		for(const std::string& opened : probe_tst.opened)
			EXPECT_TRUE(opened == "Tsecond") << "a damaged member reached its type (method " << method << ")";
		Clear();
		zip = xTest::MakeZip({{"game.tst", data}}, method);
		zip[at] = char(zip[at] ^ 0x04);
		EXPECT_FALSE(OpenZip(zip, &why)) << method;
		EXPECT_TRUE(probe_tst.opened.empty()) << method;
		EXPECT_EQ(why.text.rfind("game.tst: is damaged", 0), 0u) << why.text;
	}
}

TEST(FileTypeZip, MemberNameOverTheBoundIsRefusedWithAReason)
{
	Clear();
	const std::string long_name = std::string(eFileTypeZIP::MAX_NAME, 'n').substr(4) + ".tst";
	ASSERT_EQ(long_name.size(), eFileTypeZIP::MAX_NAME);
	EXPECT_TRUE(OpenZip(xTest::MakeZip({{long_name, "Tfits"}}))) << "1023 bytes still fit";
	Clear();
	eLoadError why;
	EXPECT_FALSE(OpenZip(xTest::MakeZip({{"n" + long_name, "Ttoo long"}}), &why));
	EXPECT_TRUE(probe_tst.opened.empty());
	EXPECT_NE(why.text.find("name is longer than 1023 bytes"), std::string::npos) << why.text;
}

// Zeros deflate a thousandfold, so the archive is small and only inflating costs: the
// walk stops at the archive's bound instead of inflating every member.
TEST(FileTypeZip, InflatingStopsAtTheArchiveBound)
{
	Clear();
	const size_t member = 60u << 20;
	const std::string zeros(member, '\0');
	std::vector<std::pair<std::string, std::string>> members;
	for(int i = 0; i < 5; ++i)
		members.emplace_back("part" + std::to_string(i) + ".rej", zeros);
	const std::string zip = xTest::MakeZip(members);
	ASSERT_LT(zip.size(), size_t(2) << 20);
	eLoadError why;
	EXPECT_FALSE(OpenZip(zip, &why));
	EXPECT_EQ(probe_rej.opened.size(), size_t(eFileTypeZIP::MAX_TOTAL_SIZE / member));
	EXPECT_NE(why.text.find("part4.rej: the archive unpacks to more than 256 MiB"), std::string::npos) << why.text;
	EXPECT_EQ(why.text.rfind("part4.rej", 0), 0u) << "the last member refused names the bound";
	Clear();
	EXPECT_FALSE(OpenZip(xTest::MakeZip({{"huge.rej", std::string(eFileTypeZIP::MAX_MEMBER_SIZE + 1, '\0')}}), &why));
	EXPECT_TRUE(probe_rej.opened.empty());
	EXPECT_NE(why.text.find("huge.rej: is larger than 64 MiB"), std::string::npos) << why.text;
}
