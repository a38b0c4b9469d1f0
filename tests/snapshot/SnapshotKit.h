#pragma once
// What the snapshot tests share: page patterns that show a page in the wrong place, a
// picture of everything a snapshot can change in a machine, temporary folders, and the
// reason a refused file is given.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/LoadError.h"
#include "board/Memory.h"
#include "board/Rom.h"
#include "board/Ula.h"
#include "machine/Vazeze.h"
#include "z80/Z80.h"

namespace xTest
{
constexpr size_t PAGE = eMemory::PAGE_SIZE;

// A byte sequence unique to each `seed`, varying along the page.
inline byte Pattern(int seed, size_t offset)
{
	return byte(seed * 41 + offset * 7 + (offset >> 8) + 1);
}
inline void FillPattern(byte* dst, int seed, size_t size = PAGE)
{
	for(size_t i = 0; i < size; ++i)
		dst[i] = Pattern(seed, i);
}
inline testing::AssertionResult HoldsPattern(const byte* page, int seed)
{
	for(size_t i = 0; i < PAGE; ++i)
	{
		if(page[i] != Pattern(seed, i))
			return testing::AssertionFailure() << "pattern " << seed << " differs at offset " << i;
	}
	return testing::AssertionSuccess();
}
inline const byte* RamPage(eVazeze& m, int n)
{
	return m.Memory()->PagePtr(RAM_0 + n);
}

// The registers a snapshot holds, as software sees them.
struct eRegisters
{
	word af, bc, de, hl, alt_af, alt_bc, alt_de, alt_hl, ix, iy, sp, pc;
	byte i, r, im, iff1, iff2;

	static eRegisters Of(const xZ80::eZ80& c)
	{
		return {c.af, c.bc, c.de, c.hl, c.alt_af, c.alt_bc, c.alt_de, c.alt_hl, c.ix, c.iy, c.sp, c.pc, c.i, c.R(),
			byte(c.im), c.iff1, c.iff2};
	}
	bool operator==(const eRegisters&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const eRegisters& r)
{
	char text[200];
	std::snprintf(text, sizeof(text),
		"AF %04X BC %04X DE %04X HL %04X AF' %04X BC' %04X DE' %04X HL' %04X IX %04X IY %04X SP %04X PC %04X I %02X R "
		"%02X IM %d IFF %d%d",
		r.af, r.bc, r.de, r.hl, r.alt_af, r.alt_bc, r.alt_de, r.alt_hl, r.ix, r.iy, r.sp, r.pc, r.i, r.r, r.im, r.iff1,
		r.iff2);
	return os << text;
}

// Everything a snapshot load can change: registers, all RAM, the map, the ROM device's page,
// the border and the screen page.
struct eMachinePicture
{
	eRegisters regs;
	std::vector<byte> ram;
	int slots[4];
	int rom_page;
	byte border;
	int screen_page;

	static eMachinePicture Of(eVazeze& m)
	{
		eMachinePicture p{eRegisters::Of(*m.CPU()), std::vector<byte>(RamPage(m, 0), RamPage(m, 0) + 8 * PAGE), {},
			m.Device<eRom>(DEVICE_ROM)->Page(), m.Device<eUla>(DEVICE_ULA)->Border(),
			m.Device<eUla>(DEVICE_ULA)->ScreenPage()};
		for(int s = 0; s < 4; ++s)
			p.slots[s] = m.Memory()->Page(s);
		return p;
	}
	bool operator==(const eMachinePicture& o) const
	{
		return regs == o.regs && ram == o.ram && !std::memcmp(slots, o.slots, sizeof(slots)) &&
			rom_page == o.rom_page && border == o.border && screen_page == o.screen_page;
	}
};

// The registers, the memory map, the border and the screen page came across a file; the
// caller compares the RAM pages the file keeps.
inline void ExpectSameRegistersAndMap(const eMachinePicture& is, const eMachinePicture& was)
{
	EXPECT_EQ(is.regs, was.regs);
	for(int s = 0; s < 4; ++s)
		EXPECT_EQ(is.slots[s], was.slots[s]) << "slot " << s;
	EXPECT_EQ(is.border, was.border);
	EXPECT_EQ(is.screen_page, was.screen_page);
}

// The machine at one moment: what a snapshot holds, the picture and the T-state.
struct eMoment
{
	xTest::eMachinePicture machine;
	std::vector<byte> picture;
	int t;

	static eMoment Of(eVazeze& m)
	{
		const byte* p = m.Device<eUla>(DEVICE_ULA)->Screen();
		return {xTest::eMachinePicture::Of(m), std::vector<byte>(p, p + eUla::SCREEN_SIZE), m.CPU()->t};
	}
	bool operator==(const eMoment& o) const { return machine == o.machine && picture == o.picture && t == o.t; }
};

// What differs between the machine now and a moment taken earlier.
// `with_t` false: a state through a snapshot file, which keeps no T-state.
inline testing::AssertionResult Equals(eVazeze& m, eMoment want, bool with_t = true)
{
	eMoment is = eMoment::Of(m);
	if(!with_t)
		is.t = want.t;
	if(is == want)
		return testing::AssertionSuccess();
	testing::AssertionResult r = testing::AssertionFailure();
	if(!(is.machine.regs == want.machine.regs))
		r << "registers " << is.machine.regs << " instead of " << want.machine.regs << "; ";
	for(size_t i = 0; i < is.machine.ram.size(); ++i)
	{
		if(is.machine.ram[i] != want.machine.ram[i])
		{
			r << "RAM differs first in page " << i / 16384 << " at " << i % 16384 << "; ";
			break;
		}
	}
	if(!(is.machine == want.machine))
		r << "map, ROM, border or screen page; ";
	const auto diff = std::mismatch(is.picture.begin(), is.picture.end(), want.picture.begin()).first;
	if(diff != is.picture.end())
		r << "the picture at pixel " << (diff - is.picture.begin()) % eUla::WIDTH << ", "
		  << (diff - is.picture.begin()) / eUla::WIDTH << "; ";
	if(is.t != want.t)
		r << "T-state " << is.t << " instead of " << want.t;
	return r;
}

// A folder under /tmp, removed with everything in it.
class eTempDir
{
public:
	eTempDir()
	{
		char tmpl[] = "/tmp/zorvexa-snapshot-XXXXXX";
		const char* made = mkdtemp(tmpl);
		path = made ? made : "";
	}
	~eTempDir()
	{
		std::error_code ec;
		if(!path.empty())
			std::filesystem::remove_all(path, ec);
	}
	eTempDir(const eTempDir&) = delete;
	eTempDir& operator=(const eTempDir&) = delete;

	std::string File(const char* name) const { return path + "/" + name; }
	// Names of the files in the folder.
	std::vector<std::string> Names() const
	{
		std::vector<std::string> names;
		for(const auto& e : std::filesystem::directory_iterator(path))
			names.push_back(e.path().filename().string());
		return names;
	}

	std::string path;
};

inline std::vector<byte> ReadBytes(const std::string& file)
{
	std::vector<byte> data;
	if(FILE* f = std::fopen(file.c_str(), "rb"))
	{
		byte buffer[4096];
		for(size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
			data.insert(data.end(), buffer, buffer + n);
		std::fclose(f);
	}
	return data;
}

// A reason for the user: one line that says something. The module itself prints nothing;
// its caller reports the reason with the file's name.
inline testing::AssertionResult OneComplaint(const eLoadError& why)
{
	if(why.text.size() > 12 && why.text.find('\n') == std::string::npos)
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << "the reason is \"" << why.text << "\"";
}
} // namespace xTest
