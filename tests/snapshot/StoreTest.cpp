// Storing never costs the user the previous snapshot: into a missing folder, a read-only
// folder or a full file system the store fails, says why, and leaves the old file byte for
// byte as it was, with no temporary file behind.

#include <gtest/gtest.h>

#include <memory>

#include "snapshot/Snapshot.h"
#include "tests/snapshot/SnapshotKit.h"
#include "tests/support/FaultyFolders.h"

using namespace xTest;

namespace
{
std::unique_ptr<eVazeze> Machine48()
{
	auto m = std::make_unique<eVazeze>();
	m->Mode48k(true);
	m->Reset();
	for(int n = 0; n < 8; ++n)
		FillPattern(m->Memory()->PagePtr(RAM_0 + n), 700 + n);
	m->CPU()->sp = 0x9000;
	m->CPU()->pc = 0x8000;
	return m;
}

void WriteFile(const std::string& name, const std::vector<byte>& data)
{
	FILE* f = std::fopen(name.c_str(), "wb");
	ASSERT_NE(f, nullptr) << name;
	ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
	ASSERT_EQ(std::fclose(f), 0);
}

// The store fails, complains in one line, and the folder holds exactly what it held.
void ExpectFailedStoreKeeps(eVazeze& m, const std::string& file, const eTempDir& dir)
{
	const std::vector<byte> before = ReadBytes(file);
	const std::vector<std::string> names = dir.Names();
	eLoadError why;
	EXPECT_FALSE(xSnapshot::Store(&m, file.c_str(), &why));
	EXPECT_TRUE(OneComplaint(why));
	EXPECT_TRUE(ReadBytes(file) == before) << "the previous snapshot changed";
	EXPECT_EQ(dir.Names(), names) << "a temporary file was left behind";
}
} // namespace

TEST(SnaStoreFailure, MissingFolder)
{
	eTempDir dir;
	auto m = Machine48();
	const std::string file = dir.File("no/such/folder/state.sna");
	eLoadError why;
	EXPECT_FALSE(xSnapshot::Store(m.get(), file.c_str(), &why));
	EXPECT_TRUE(OneComplaint(why));
	EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

TEST(SnaStoreFailure, ReadOnlyFolderKeepsThePreviousSnapshot)
{
	eTempDir dir;
	const std::string file = dir.File("state.sna");
	WriteFile(file, std::vector<byte>(1000, 0x5A));
	eReadOnly read_only(dir.path);
	if(read_only.how.empty())
		GTEST_SKIP() << "no way to make " << dir.path << " read-only here (no mount, no immutable attribute)";
	auto m = Machine48();
	ExpectFailedStoreKeeps(*m, file, dir);
}

TEST(SnaStoreFailure, FullFileSystemKeepsThePreviousSnapshot)
{
	eTempDir dir;
	eTinyFileSystem fs(dir.path, "64k");
	if(!fs.mounted)
		GTEST_SKIP() << "cannot mount a small tmpfs on " << dir.path << " (needs root and mount permission)";
	auto m = Machine48();
	const std::string file = dir.File("state.sna");
	ASSERT_TRUE(xSnapshot::Store(m.get(), file.c_str()));
	ASSERT_EQ(ReadBytes(file).size(), 49179u);
	m->CPU()->pc = 0x4321;
	FillPattern(m->Memory()->PagePtr(RAM_5), 9);
	ExpectFailedStoreKeeps(*m, file, dir);
}

TEST(SnaStore, ReplacesThePreviousFileWholeAndLeavesNoTemporary)
{
	eTempDir dir;
	const std::string file = dir.File("state.sna");
	WriteFile(file, std::vector<byte>(200000, 0x5A));
	auto m = Machine48();
	ASSERT_TRUE(xSnapshot::Store(m.get(), file.c_str()));
	const std::vector<byte> d = ReadBytes(file);
	ASSERT_EQ(d.size(), 49179u) << "the new file, not the old one's tail";
	EXPECT_EQ(dir.Names(), std::vector<std::string>{"state.sna"});
	EXPECT_EQ(d[27], Pattern(705, 0));
}
