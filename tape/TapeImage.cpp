/*
 * Keeps a tape's bytes and block list, and works out what to call each record. A parser first
 * stores the file with Keep, then adds blocks whose offsets point into the file or the inflated
 * data, and marks records among them. RecordName later walks the blocks of one record and decodes
 * names straight from the stored bytes, so nothing textual is cached.
 */
#include "tape/TapeImage.h"

#include <algorithm>
#include <cstdio>

#include "tape/ImageReader.h"

namespace xTape
{
namespace
{
constexpr size_t MAX_NAME = 40;

// A text of the tape, printable characters only, at most MAX_NAME of them.
std::string Text(const byte* text, size_t length)
{
	std::string out;
	for(size_t i = 0; i < length && out.size() < MAX_NAME; ++i)
		out += text[i] >= 0x20 && text[i] < 0x7F ? char(text[i]) : ' ';
	// Names padded with blanks lose the padding, and a text of blanks alone becomes empty, which
	// lets RecordName go on to the next block.
	while(!out.empty() && out.back() == ' ')
		out.pop_back();
	return out;
}

// The data bytes of a block that holds a ROM-style block (flag, data, checksum).
bool DataBytes(const eTapeImage& image, const eTapeBlock& b, const byte** data, size_t* count)
{
	const eImageReader f(image.Bytes(b), b.size);
	size_t at;
	switch(b.kind)
	{
	case eKind::TAP_DATA: at = 0; break;
	case eKind::TZX_STANDARD: at = 4; break;
	case eKind::TZX_TURBO: at = 18; break;
	// The fixed fields take 8 bytes, then come two tables of 16-bit entries whose counts are bytes
	// 6 and 7: counts of 2 and 2 put the data at 8 + 2 * 4 = 16.
	case eKind::PZX_DATA: at = 8 + 2 * (size_t(f.Get(6, 1)) + f.Get(7, 1)); break;
	default: return false;
	}
	if(at > b.size)
		return false;
	*data = f.At(at);
	*count = b.size - at;
	return true;
}

// A ROM header block: "Program: NAME", "Bytes: NAME" and so on; else "data, N bytes".
std::string DataName(const byte* data, size_t count)
{
	static const char* const types[] = {"Program", "Number array", "Character array", "Bytes"};
	if(count >= 19 && data[0] == 0 && data[1] < 4)
		return std::string(types[data[1]]) + ": " + Text(data + 2, 10);
	char text[40];
	// The flag and checksum are not counted, so 6914 stored bytes read as "data, 6912 bytes".
	std::snprintf(text, sizeof(text), "data, %zu bytes", count >= 2 ? count - 2 : count);
	return text;
}

// The name a block gives a record; empty when it gives none.
std::string BlockName(const eTapeImage& image, const eTapeBlock& b)
{
	const byte* f = image.Bytes(b);
	const eImageReader fields(f, b.size);
	switch(b.id)
	{
	case 0x21:
	// Needs a block of at least 1 byte, or `b.size - 1` would wrap; the TZX parser ensures this
	// with its one-byte header for both IDs.
	case 0x30: return Text(f + 1, std::min<size_t>(f[0], b.size - 1));
	case 0x32:
		// Archive info: a count, then a list of (id, length, text); id 0 is the title.
		for(size_t pos = 3, n = 0; fields.Has(2, 1) && n < fields.Get(2, 1) && fields.Has(pos, 2); ++n)
		{
			const size_t length = fields.Get(pos + 1, 1);
			if(fields.Get(pos, 1) == 0 && fields.Has(pos + 2, length))
				return Text(f + pos + 2, length);
			pos += 2 + length;
		}
		return {};
	}
	if(b.kind == eKind::BROWSE)
		return Text(f, b.size);
	const byte* data;
	size_t count;
	if(DataBytes(image, b, &data, &count))
		return DataName(data, count);
	return {};
}

const char* KindName(const eTapeBlock& b)
{
	switch(b.kind)
	{
	case eKind::TAP_DATA:
	case eKind::TZX_STANDARD:
	case eKind::PZX_DATA: return "data";
	case eKind::TZX_TURBO: return "turbo data";
	case eKind::TZX_TONE: return "tone";
	case eKind::TZX_PULSES:
	case eKind::PZX_PULSES: return "pulses";
	case eKind::TZX_PURE: return "pure data";
	case eKind::TZX_DIRECT: return "direct recording";
	case eKind::TZX_CSW:
	case eKind::CSW_FILE: return "recording";
	case eKind::TZX_GENERAL: return "generalized data";
	case eKind::TZX_PAUSE:
	case eKind::PZX_PAUSE: return "pause";
	case eKind::PZX_STOP: return "stop";
	case eKind::TZX_STOP_48K: return "stop on a 48K";
	case eKind::TZX_JUMP: return "jump";
	case eKind::TZX_LOOP:
	case eKind::TZX_LOOP_END: return "loop";
	case eKind::TZX_CALL:
	case eKind::TZX_RETURN: return "call";
	case eKind::TZX_LEVEL: return "level";
	case eKind::BROWSE:
	case eKind::INFO: break;
	}
	return "information";
}
} // namespace

bool eTapeImage::Keep(const void* data, size_t size)
{
	if(size > 0xFFFFFFFFu)
		return false;
	const byte* bytes = static_cast<const byte*>(data);
	// A null `data` leaves the file empty whatever `size` says.
	file.assign(bytes, bytes + (data ? size : 0));
	return true;
}

dword eTapeImage::KeepInflated(const std::vector<byte>& data)
{
	// Taken before the append, so it is where the new bytes start. The append may move the buffer,
	// so earlier pointers from Bytes() to inflated blocks must not be kept across it.
	const dword at = dword(inflated.size());
	inflated.insert(inflated.end(), data.begin(), data.end());
	return at;
}

bool eTapeImage::Add(const eTapeBlock& b)
{
	if(blocks.size() >= MAX_BLOCKS)
		return false;
	blocks.push_back(b);
	return true;
}

int eTapeImage::RecordOf(size_t b) const
{
	// Relies on `records` ascending, which holds as AddRecord stores the newest block's index.
	// With records at 2 and 5, block 4 gives 0 and block 1 gives -1.
	const auto after = std::upper_bound(records.begin(), records.end(), b, [](size_t v, dword r) { return v < r; });
	return int(after - records.begin()) - 1;
}

std::string eTapeImage::RecordName(int r) const
{
	const size_t from = RecordBlock(r);
	const size_t to = r + 1 < RecordCount() ? RecordBlock(r + 1) : blocks.size();
	for(size_t b = from; b < to; ++b)
	{
		const std::string name = BlockName(*this, blocks[b]);
		if(!name.empty())
			return name;
	}
	// No block gave a name.
	for(size_t b = from; b < to; ++b)
	{
		if(blocks[b].kind != eKind::INFO)
			return KindName(blocks[b]);
	}
	return KindName(blocks[from]);
}
} // namespace xTape
