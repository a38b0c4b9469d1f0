// The fuzz targets' seed corpora, made here from small files of every format the system
// reads, each checked to be accepted by what it seeds (so the fuzzer starts from inputs
// that reach deep into the parsers), plus the inputs that once broke a parser, checked to
// be refused. The committed corpora under tests/fuzz/seeds must be exactly these files;
// ZORVEXA_WRITE_SEEDS=1 writes them afresh.
//
// The whole open path's inputs are the file with one byte in front that picks the
// extension (its index in OpenPathFuzz.cpp's list).

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "disk/Fdd.h"
#include "machine/Vazeze.h"
#include "options/OptionsFile.h"
#include "platform/FileType.h"
#include "snapshot/SnaFile.h"
#include "snapshot/Snapshot.h"
#include "snapshot/State.h"
#include "tests/disk/DiskFiles.h"
#include "tests/robust/RobustKit.h"
#include "tests/support/ZipBuilder.h"

using namespace xTest;

namespace
{
namespace fs = std::filesystem;

struct eSeed
{
	std::string target; // the fuzz target's name: seeds/<target>/<name>
	std::string name;
	std::string bytes;
	bool accepted = true; // false: a finding, kept to stay refused
};

// The extensions of OpenPathFuzz.cpp, in its order.
const char* const open_path_extensions[] = {"tap", "tzx", "csw", "pzx", "trd", "scl", "fdi", "sna", "z80", "zip"};

std::string OpenPathInput(const std::string& ext, const std::string& file)
{
	for(size_t i = 0; i < std::size(open_path_extensions); ++i)
	{
		if(ext == open_path_extensions[i])
			return char(i) + file;
	}
	return "";
}

std::string Sna(bool mode48, byte top)
{
	eVazeze m;
	m.Mode48k(mode48);
	m.Reset();
	if(!mode48)
		m.Devices().Out(0x7FFD, top, 0);
	xSnapshot::eState state;
	if(!xSnapshot::CaptureSna(&m, &state, nullptr))
		return "";
	return AsText(xSnapshot::WriteSna(state));
}

// A page of 16384 bytes coded as runs: its first byte, then zeros.
eBytes CodedPage(byte first)
{
	eBytes page = {first};
	for(size_t left = 16383; left;)
	{
		const byte n = byte(std::min<size_t>(left, 255));
		Append(page, eBytes{0xED, 0xED, n, 0x00});
		left -= n;
	}
	return page;
}

std::string Z80Version1()
{
	eBytes z(30, 0);
	z[6] = 0x00, z[7] = 0x80; // PC 8000
	z[8] = 0x00, z[9] = 0xFF; // SP FF00
	z[12] = 0x20;			  // compressed
	for(byte first : {0x11, 0x22, 0x33})
		Append(z, CodedPage(first));
	Append(z, eBytes{0x00, 0xED, 0xED, 0x00});
	return AsText(z);
}

std::string Z80Version23(byte extra_length, byte mode, const std::vector<byte>& pages)
{
	eBytes z(30, 0);
	z[8] = 0x00, z[9] = 0xFF;
	PutLE(z, extra_length, 2);
	eBytes extra(extra_length, 0);
	extra[0] = 0x00, extra[1] = 0x80; // PC 8000
	extra[2] = mode;
	Append(z, extra);
	for(byte number : pages)
	{
		const eBytes page = CodedPage(number);
		PutLE(z, page.size(), 2);
		z.push_back(number);
		Append(z, page);
	}
	return AsText(z);
}

// One access of an input of the floppy controller's target (Wd1793Fuzz.cpp): the port,
// written or read, the value written and the T-states that pass before it.
struct eAccess
{
	word port;
	bool read;
	byte value;
	dword step;
};
eAccess Write(word port, byte value, dword step = 0)
{
	return {port, false, value, step};
}
eAccess Read(word port, dword step = 0)
{
	return {port, true, 0, step};
}

// The target's input: the image's type (its index in the target's list) and 16-bit length,
// the image, then four bytes an access: the port's index in the target's list with bit 3
// for a read and the step's scale (a shift by twice bits 6-7), the value, the 16-bit step.
std::string ControllerInput(byte type, const std::string& image, const std::vector<eAccess>& accesses)
{
	static const word ports[] = {0x1F, 0x3F, 0x5F, 0x7F, 0xFF};
	eBytes input = {type};
	PutLE(input, image.size(), 2);
	input.insert(input.end(), image.begin(), image.end());
	for(const eAccess& a : accesses)
	{
		const byte port = byte(std::find(std::begin(ports), std::end(ports), a.port) - std::begin(ports));
		byte scale = 0;
		while(a.step >> scale * 2 > 0xFFFF)
			++scale;
		input.push_back(byte(port | (a.read ? 0x08 : 0) | scale << 6));
		input.push_back(a.value);
		PutLE(input, a.step >> scale * 2, 2);
	}
	return AsText(input);
}

// A command, then every byte time a read (or a write) of the data port, `bytes` times.
std::vector<eAccess> Transfer(byte command, bool read, int bytes)
{
	constexpr dword BYTE_TACTS = 112;
	std::vector<eAccess> a = {Write(0x1F, command)};
	for(int i = 0; i < bytes; ++i)
		a.push_back(read ? Read(0x7F, BYTE_TACTS) : Write(0x7F, byte(i * 7), BYTE_TACTS));
	a.push_back(Read(0x1F, BYTE_TACTS));
	return a;
}

// Drive A, side 0, head loaded; a restore to cylinder 0, then the first index pulse of the
// spinning disk (sector 1 passes soon after it).
std::vector<eAccess> ControllerStart()
{
	return {Write(0xFF, 0x3C), Write(0x1F, 0x08), Read(0xFF, 100000), Read(0x1F, 600000), Write(0x5F, 1)};
}

std::vector<eSeed> Seeds()
{
	std::vector<eSeed> seeds;
	const std::string tap = AsText(GoodTap());
	const std::string tzx = AsText(TapToTzx(GoodTap()));
	const std::string csw = AsText(TapToCsw(GoodTap(), 44100));
	const std::vector<eTrDosFile> files = {BasicFile("boot", PrintLine(10, "seed"), 10)};
	eBytes trd = TrdImage(files);
	trd.resize(2 * 16 * 256); // the catalogue track and the file's
	std::vector<std::vector<eFdiSector>> tracks(2);
	for(int t = 0; t < 2; ++t)
		for(int s = 0; s < 16; ++s)
		{
			const byte* src = &trd[size_t(t * 16 + s) * 256];
			tracks[t].push_back({0, byte(t), byte(s + 1), 1, 0x02, eBytes(src, src + 256)});
		}
	const std::string scl = AsText(SclImage(files)), fdi = AsText(FdiImage(1, 2, tracks));
	const std::string sna48 = Sna(true, 0), sna128 = Sna(false, 0), sna128six = Sna(false, 5);
	const std::string z80v1 = Z80Version1();
	const std::string z80v2 = Z80Version23(23, 0, {4, 5, 8});
	const std::string z80v3 = Z80Version23(54, 4, {3, 4, 5, 6, 7, 8, 9, 10});

	for(const auto& [name, file] : std::vector<std::pair<std::string, std::string>>{{"game.tap", tap},
			{"game.tzx", tzx}, {"game.csw", csw}, {"boot.trd", AsText(trd)}, {"boot.scl", scl}, {"boot.fdi", fdi},
			{"48k.sna", sna48}, {"128k.sna", sna128}, {"128k-six.sna", sna128six}, {"v1.z80", z80v1},
			{"v2.z80", z80v2}, {"v3.z80", z80v3}, {"tap.zip", MakeZip({{"readme.txt", "a seed"}, {"GAME.TAP", tap}})},
			{"stored.zip", MakeZip({{"boot.scl", scl}}, 0)},
			{"nested.zip", MakeZip({{"inner.zip", MakeZip({{"v1.z80", z80v1}})}})}})
	{
		const std::string ext = name.substr(name.rfind('.') + 1);
		seeds.push_back({"OpenPath", name, OpenPathInput(ext, file)});
		if(ext == "sna" || ext == "z80")
			seeds.push_back({"Snapshot", name, file});
	}
	// The disk images behind their type (its index in DiskImageFuzz.cpp's list), and the
	// controller reading and writing them.
	seeds.push_back({"DiskImage", "boot.trd", '\0' + AsText(trd)});
	seeds.push_back({"DiskImage", "boot.scl", '\1' + scl});
	seeds.push_back({"DiskImage", "boot.fdi", '\2' + fdi});
	std::vector<eAccess> read = ControllerStart(), write = ControllerStart(), look = ControllerStart();
	for(const eAccess& a : Transfer(0x80, true, 700)) // the search, then the sector
		read.push_back(a);
	for(const eAccess& a : Transfer(0xA0, false, 700))
		write.push_back(a);
	for(const eAccess& a : Transfer(0xC0, true, 400)) // read address
		look.push_back(a);
	look.push_back(Write(0x3F, 0));
	look.push_back(Write(0x7F, 1));
	look.push_back(Write(0x1F, 0x1C)); // seek cylinder 1 and verify
	look.push_back(Read(0x1F, 700000));
	seeds.push_back({"Wd1793", "read-sector.trd", ControllerInput(0, AsText(trd), read)});
	seeds.push_back({"Wd1793", "write-sector.fdi", ControllerInput(2, fdi, write)});
	seeds.push_back({"Wd1793", "address-seek.scl", ControllerInput(1, scl, look)});

	seeds.push_back({"Zip", "members.zip", MakeZip({{"a.fuzz", "first"}, {"dir/b.fuzz", std::string(300, 'b')}})});
	seeds.push_back({"Zip", "stored-member.zip", MakeZip({{"a.fuzz", "stored"}}, 0)});
	seeds.push_back({"Zip", "nested-member.zip", MakeZip({{"inner.zip", MakeZip({{"a.fuzz", "deep"}})}})});

	const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
	seeds.push_back({"Options", "defaults.xml",
		declaration + "<Zorvexa>\n    <Options>\n        <last_file>/</last_file>\n        <joystick>kempston</joystick>\n"
					  "        <sound>ay</sound>\n        <sound_chip>ay</sound_chip>\n        <ay_stereo>abc</ay_stereo>\n"
					  "        <volume>50%</volume>\n        <fast_tape>on</fast_tape>\n"
					  "        <auto_play_image>on</auto_play_image>\n        <mode_48k>off</mode_48k>\n"
					  "    </Options>\n</Zorvexa>\n"});
	seeds.push_back({"Options", "escaped.xml",
		declaration + "<Zorvexa><Options><last_file>/a  b&amp;c&lt;&#x0A;\xC3\xA9.tap</last_file>"
					  "<pause>on</pause><drive>B</drive><volume/></Options></Zorvexa>"});
	seeds.push_back({"Options", "utf8-lead-byte.xml", "<?xml version=\"1.0\"?>\n<Zorvexa>\n<a>\n  \xc8", false});
	std::string deep = "<Zorvexa><Options><volume>80%</volume>";
	for(int i = 0; i < 200; ++i)
		deep += "<a>";
	seeds.push_back({"Options", "nested.xml", deep, true}); // the volume before the damage is read
	return seeds;
}

fs::path SeedFile(const eSeed& s)
{
	return fs::path(SourceDir()) / "tests/fuzz/seeds" / s.target / s.name;
}

class SeedCorpus : public eSystemFixture
{
protected:
	// Whether the seed's target takes it in as a good file.
	bool Accepted(const eSeed& s, std::string* why)
	{
		eLoadError reason;
		bool ok = false;
		if(s.target == "DiskImage" || s.target == "Wd1793")
		{
			// The type, then (for the controller) the image's length and the accesses.
			static const char* const types[] = {"trd", "scl", "fdi"};
			const size_t at = s.target == "DiskImage" ? 1 : 3;
			const size_t length = at == 1 ? s.bytes.size() - 1 : byte(s.bytes[1]) | byte(s.bytes[2]) << 8;
			eFdd drive;
			ok = drive.Open(types[byte(s.bytes[0])], s.bytes.data() + at, unsigned(length), &reason) &&
				(s.bytes.size() - at - length) % 4 == 0;
		}
		else if(s.target == "Options")
			ok = xOptions::Read(s.bytes.data(), s.bytes.size(), &reason);
		else if(s.target == "Snapshot")
		{
			xSnapshot::eState state;
			ok = xSnapshot::Parse(s.name.substr(s.name.size() - 3).c_str(), s.bytes.data(), s.bytes.size(), &state, &reason);
		}
		else if(s.target == "Zip")
		{
			// No type here takes ".fuzz": a sound archive is walked to its end.
			xPlatform::eFileType* zip = xPlatform::eFileType::FindByName("seed.zip");
			const std::string walked = "holds no file of a type that can be opened";
			ok = !zip->Open(s.bytes.data(), s.bytes.size(), &reason) && reason.text.size() >= walked.size() &&
				reason.text.compare(reason.text.size() - walked.size(), walked.size(), walked) == 0;
		}
		else if(s.target == "OpenPath")
		{
			const std::string ext = open_path_extensions[byte(s.bytes[0])];
			const std::string file = Path("seed." + ext);
			ok = WriteTextFile(file, s.bytes.substr(1));
			StderrOf([&] { ok = ok && Handler().OpenFile(file.c_str(), nullptr, 0); });
			reason.text = LastReport().text;
		}
		*why = reason.text;
		return ok;
	}
};
} // namespace

TEST_F(SeedCorpus, EverySeedIsAcceptedAndCommitted)
{
	const bool write = std::getenv("ZORVEXA_WRITE_SEEDS") != nullptr;
	for(const eSeed& s : Seeds())
	{
		std::string why;
		EXPECT_EQ(Accepted(s, &why), s.accepted) << s.target << "/" << s.name << ": " << why;
		const fs::path file = SeedFile(s);
		if(write)
		{
			fs::create_directories(file.parent_path());
			ASSERT_TRUE(WriteTextFile(file, s.bytes)) << file;
		}
		std::string committed;
		EXPECT_TRUE(ReadFile(file, &committed) && committed == s.bytes)
			<< file << " differs from the seed made here (ZORVEXA_WRITE_SEEDS=1 writes it)";
	}
}
