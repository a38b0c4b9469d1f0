#pragma once
// Disk image files made in the tests: TR-DOS files (a tokenized BASIC program with its
// autostart line, or plain code), and TRD, SCL and FDI images holding them.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "disk/Crc16.h"
#include "base/Types.h"
#include "tests/support/Bytes.h"

namespace xTest
{
using eBytes = std::vector<byte>;

// One line of tokenized BASIC: number (high byte first), length, the tokens, ENTER.
inline eBytes BasicLine(int number, const eBytes& tokens)
{
	const size_t length = tokens.size() + 1;
	eBytes line(4 + length);
	line[0] = byte(number >> 8);
	line[1] = byte(number);
	line[2] = byte(length);
	line[3] = byte(length >> 8);
	std::copy(tokens.begin(), tokens.end(), line.begin() + 4);
	line.back() = 0x0D;
	return line;
}

// PRINT "text"
inline eBytes PrintLine(int number, const std::string& text)
{
	eBytes tokens(text.size() + 3);
	tokens[0] = 0xF5;
	tokens[1] = '"';
	std::copy(text.begin(), text.end(), tokens.begin() + 2);
	tokens.back() = '"';
	return BasicLine(number, tokens);
}

struct eTrDosFile
{
	std::string name; // up to 8 characters
	char type;		  // 'B' BASIC, 'C' code
	word start;		  // code: load address; BASIC: length with variables
	word length;
	eBytes body; // the file's bytes as stored (BASIC: program, 0x80 0xAA, autostart line)

	int Sectors() const { return int((body.size() + 255) / 256); }
	eBytes Description() const
	{
		eBytes d(14, ' ');
		std::memcpy(d.data(), name.data(), std::min<size_t>(name.size(), 8));
		d[8] = byte(type);
		d[9] = byte(start);
		d[10] = byte(start >> 8);
		d[11] = byte(length);
		d[12] = byte(length >> 8);
		d[13] = byte(Sectors());
		return d;
	}
	eBytes PaddedBody() const
	{
		eBytes b = body;
		b.resize(size_t(Sectors()) * 256, 0);
		return b;
	}
};

inline eTrDosFile BasicFile(const std::string& name, const eBytes& program, int autostart)
{
	eTrDosFile f{name, 'B', word(program.size()), word(program.size()), program};
	AppendBytes(f.body, eBytes{0x80, 0xAA, byte(autostart), byte(autostart >> 8)});
	return f;
}

inline eTrDosFile CodeFile(const std::string& name, word start, const eBytes& code)
{
	return {name, 'C', start, word(code.size()), code};
}

// A TR-DOS disk of 80 cylinders × 2 sides as TRD bytes, the files behind each other from
// logical track 1.
inline eBytes TrdImage(const std::vector<eTrDosFile>& files, const std::string& label = "TESTDISK")
{
	eBytes disk(655360, 0);
	int next = 16, free_sectors = 2544;
	for(size_t k = 0; k < files.size(); ++k)
	{
		const eBytes d = files[k].Description();
		byte* entry = &disk[k * 16];
		std::memcpy(entry, d.data(), 14);
		entry[14] = byte(next & 15);
		entry[15] = byte(next >> 4);
		const eBytes body = files[k].PaddedBody();
		std::memcpy(&disk[size_t(next) * 256], body.data(), body.size());
		next += files[k].Sectors();
		free_sectors -= files[k].Sectors();
	}
	byte* sys = &disk[8 * 256];
	sys[0xE1] = byte(next & 15);
	sys[0xE2] = byte(next >> 4);
	sys[0xE3] = 0x16;
	sys[0xE4] = byte(files.size());
	sys[0xE5] = byte(free_sectors);
	sys[0xE6] = byte(free_sectors >> 8);
	sys[0xE7] = 0x10;
	std::memcpy(sys + 0xF5, label.data(), std::min<size_t>(label.size(), 8));
	return disk;
}

inline eBytes SclImage(const std::vector<eTrDosFile>& files)
{
	eBytes scl = {'S', 'I', 'N', 'C', 'L', 'A', 'I', 'R', byte(files.size())};
	for(const eTrDosFile& f : files)
	{
		const eBytes d = f.Description();
		AppendBytes(scl, d);
	}
	for(const eTrDosFile& f : files)
	{
		const eBytes b = f.PaddedBody();
		AppendBytes(scl, b);
	}
	dword sum = 0;
	for(byte b : scl)
		sum += b;
	for(int i = 0; i < 4; ++i)
		scl.push_back(byte(sum >> (8 * i)));
	return scl;
}

// One sector of an FDI track.
struct eFdiSector
{
	byte c, h, r, n, flags;
	eBytes data; // 128 << (n AND 3) bytes unless flags bit 6
};

// An FDI image from tracks given cylinder by cylinder, head by head.
inline eBytes FdiImage(int cylinders, int heads, const std::vector<std::vector<eFdiSector>>& tracks)
{
	eBytes headers, area;
	for(const std::vector<eFdiSector>& t : tracks)
	{
		const dword offset = dword(area.size());
		AppendBytes(headers, eBytes{byte(offset), byte(offset >> 8), byte(offset >> 16), byte(offset >> 24), 0, 0, byte(t.size())});
		for(const eFdiSector& s : t)
		{
			const dword rel = dword(area.size()) - offset;
			AppendBytes(headers, eBytes{s.c, s.h, s.r, s.n, s.flags, byte(rel), byte(rel >> 8)});
			AppendBytes(area, s.data);
		}
	}
	const word data_offset = word(14 + headers.size());
	eBytes fdi = {'F', 'D', 'I', 0, byte(cylinders), 0, byte(heads), 0, 0, 0, byte(data_offset), byte(data_offset >> 8), 0, 0};
	AppendBytes(fdi, headers);
	AppendBytes(fdi, area);
	return fdi;
}

// The FDI form of a TRD image: 80 cylinders, 2 heads, 16 sectors with good CRCs.
inline eBytes FdiFromTrd(const eBytes& trd)
{
	std::vector<std::vector<eFdiSector>> tracks;
	for(int t = 0; t < 160; ++t)
	{
		std::vector<eFdiSector> track;
		for(int s = 0; s < 16; ++s)
		{
			const byte* src = &trd[(size_t(t) * 16 + s) * 256];
			track.push_back({byte(t / 2), byte(t & 1), byte(s + 1), 1, 0x02, eBytes(src, src + 256)});
		}
		tracks.push_back(track);
	}
	return FdiImage(80, 2, tracks);
}
} // namespace xTest
