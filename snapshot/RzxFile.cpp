/*
 * Turns the bytes of an RZX recording into an eRzx and back. ParseRzx walks the blocks in file
 * order and hands their bodies to ReadSnapshot and ReadInput, which unpack compressed ones through
 * Inflate; ReadFrames then appends to two shared vectors, the frame list and one pool of port
 * values that the frames point into by index. The readers stop at the first error with a reason in
 * `why`, when the eRzx may already be partly filled. WriteRzx goes the other way: it builds each
 * body, deflates the bulky part through Packed and wraps the result with PutBlock.
 */
#include "snapshot/RzxFile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "snapshot/Bytes.h"

namespace xSnapshot
{
namespace
{
constexpr size_t HEADER = 10, BLOCK_HEADER = 5;
constexpr byte MAJOR = 0, MINOR_FIRST = 12, MINOR = 13;
constexpr byte BLOCK_CREATOR = 0x10, BLOCK_SNAPSHOT = 0x30, BLOCK_INPUT = 0x80;
// Fixed parts of the block bodies, without the 5-byte block header: the creator's 20-byte name and
// 4 bytes more, the snapshot's flags, type and length (4 + 4 + 4), the input's frame count, a
// byte, a dword and the flags (4 + 1 + 4 + 4).
constexpr size_t CREATOR_NAME = 20, CREATOR_SIZE = 24, SNAPSHOT_SIZE = 12, INPUT_SIZE = 13;
constexpr dword SNAPSHOT_EXTERNAL = 1, SNAPSHOT_COMPRESSED = 2;
constexpr dword INPUT_PROTECTED = 1, INPUT_COMPRESSED = 2;
// Stands in place of a read count, so a frame with values of its own can have at most 65534 of
// them.
constexpr word REPEAT = 0xFFFF;
constexpr size_t FRAME_HEADER = 4;
// No snapshot this machine reads, nor a frame list of a day's play, is larger.
constexpr size_t MAX_UNPACKED = 64u << 20;
constexpr char CREATOR[] = "Zorvexa";

// A whole zlib stream, up to `limit` bytes of output; false when it is damaged, cut short
// or unpacks to more.
bool Inflate(const byte* in, size_t n, size_t limit, std::vector<byte>* out)
{
	z_stream z{};
	if(inflateInit(&z) != Z_OK)
		return false;
	z.next_in = const_cast<byte*>(in);
	z.avail_in = uInt(n);
	int r = Z_OK;
	while(r == Z_OK)
	{
		const size_t have = out->size();
		if(have >= limit)
			break;
		// The output grows by at most 64 KB a round, so a large limit costs no memory up front.
		// With room to spare, a stream of 100000 bytes fills 65536, then 34464 of the next 65536,
		// and the resize after inflate cuts 131072 back to 100000.
		const size_t step = std::min<size_t>(limit - have, 1u << 16);
		out->resize(have + step);
		z.next_out = out->data() + have;
		z.avail_out = uInt(step);
		r = inflate(&z, Z_NO_FLUSH);
		out->resize(have + step - z.avail_out);
	}
	inflateEnd(&z);
	// Z_OK here means the limit came first, Z_BUF_ERROR that the input ran out; Z_STREAM_END comes
	// only once zlib has seen the end and its checksum matched.
	return r == Z_STREAM_END;
}

// Stops at the first zero or after `n` bytes, so a field filled to its end needs no terminator.
std::string Text(const byte* p, size_t n)
{
	size_t len = 0;
	while(len < n && p[len])
		++len;
	return std::string(reinterpret_cast<const char*>(p), len);
}

bool ReadSnapshot(const byte* d, size_t n, eRzx* rzx, eLoadError* why)
{
	if(n < SNAPSHOT_SIZE)
		return Fail(why, "the RZX snapshot block is cut short");
	const dword flags = Dword(d);
	if(flags & SNAPSHOT_EXTERNAL)
		return Fail(why, "the RZX recording's snapshot is kept in another file");
	std::string type = Text(d + 4, 4);
	for(char& c : type)
		c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
	if(type != "sna" && type != "z80" && type != "szx")
		return Fail(why, "the RZX recording starts from a snapshot of type \"%s\", not SNA, Z80 or SZX", type.c_str());
	rzx->snapshot_type = type;
	const byte* body = d + SNAPSHOT_SIZE;
	const size_t size = n - SNAPSHOT_SIZE;
	if(!(flags & SNAPSHOT_COMPRESSED))
	{
		rzx->snapshot.assign(body, body + size);
		return true;
	}
	// The claimed length is the limit, so a longer stream fails there, and the size check catches
	// a shorter one. A claim above MAX_UNPACKED can never be met.
	if(!Inflate(body, size, std::min<size_t>(Dword(d + 8), MAX_UNPACKED), &rzx->snapshot) ||
		rzx->snapshot.size() != Dword(d + 8))
		return Fail(why, "the RZX recording's compressed snapshot does not unpack to its %u bytes", Dword(d + 8));
	return true;
}

// Appends the frames of `data` (whole frames, nothing after them) to the recording.
bool ReadFrames(const byte* data, size_t n, dword count, eRzx* rzx, eLoadError* why)
{
	size_t at = 0;
	// With a count of 2 and the bytes 10 00 02 00 AA BB 12 00 FF FF, `at` goes 0, 6, 10: the first
	// frame has 16 fetches and two values, the second 18 fetches and the same two values.
	for(dword f = 0; f < count; ++f)
	{
		if(n - at < FRAME_HEADER)
			return Fail(why, "the RZX input block ends within frame %zu", rzx->frames.size());
		eRzxFrame frame;
		frame.fetches = Word(data + at);
		const word reads = Word(data + at + 2);
		at += FRAME_HEADER;
		if(reads == REPEAT)
		{
			if(rzx->frames.empty())
				return Fail(why, "the RZX recording's first frame repeats a frame before it");
			// Points at values already in the pool instead of copying them, so a run of repeats
			// shares one set.
			frame.reads = rzx->frames.back().reads;
			frame.first = rzx->frames.back().first;
		}
		else
		{
			if(n - at < reads)
				return Fail(why, "the RZX input block ends within the port values of frame %zu", rzx->frames.size());
			frame.reads = reads;
			frame.first = dword(rzx->values.size());
			rzx->values.insert(rzx->values.end(), data + at, data + at + reads);
			at += reads;
		}
		rzx->frames.push_back(frame);
	}
	if(at != n)
		return Fail(why, "the RZX input block has %zu bytes after its %u frames", n - at, count);
	return true;
}

bool ReadInput(const byte* d, size_t n, eRzx* rzx, eLoadError* why)
{
	if(n < INPUT_SIZE)
		return Fail(why, "the RZX input block is cut short");
	const dword count = Dword(d);
	const dword flags = Dword(d + 9);
	if(flags & INPUT_PROTECTED)
		return Fail(why, "the RZX recording's frames are encrypted");
	const byte* body = d + INPUT_SIZE;
	const size_t size = n - INPUT_SIZE;
	if(!(flags & INPUT_COMPRESSED))
		return ReadFrames(body, size, count, rzx, why);
	std::vector<byte> frames;
	if(!Inflate(body, size, MAX_UNPACKED, &frames))
		return Fail(why, "the RZX recording's compressed frames are damaged");
	return ReadFrames(frames.data(), frames.size(), count, rzx, why);
}

void PutBlock(std::vector<byte>& out, byte id, const std::vector<byte>& body)
{
	out.push_back(id);
	PutDword(out, dword(BLOCK_HEADER + body.size()));
	out.insert(out.end(), body.begin(), body.end());
}

// `in` deflated into `out`; false (zlib short of memory) leaves it to be kept raw.
bool Deflate(const std::vector<byte>& in, std::vector<byte>* out)
{
	// compressBound is the worst case for this input, so the buffer cannot be too small; compress2
	// then puts the real length into `n`.
	uLongf n = compressBound(uLong(in.size()));
	out->resize(n);
	if(compress2(out->data(), &n, in.data(), uLong(in.size()), Z_BEST_COMPRESSION) != Z_OK)
		return false;
	out->resize(n);
	return true;
}

// The flag that says a body is compressed, and the body: `raw` deflated, or as it is.
dword Packed(const std::vector<byte>& raw, dword compressed_flag, std::vector<byte>* body)
{
	if(Deflate(raw, body))
		return compressed_flag;
	*body = raw;
	return 0;
}
} // namespace

bool ParseRzx(const byte* data, size_t size, eRzx* rzx, eLoadError* why)
{
	if(size < HEADER || std::memcmp(data, "RZX!", 4) != 0)
		return Fail(why, "not an RZX recording");
	if(data[4] != MAJOR || data[5] < MINOR_FIRST)
		return Fail(why, "RZX version %d.%d is not read", data[4], data[5]);
	bool snapshot = false;
	for(size_t at = HEADER; at < size;)
	{
		if(size - at < BLOCK_HEADER)
			return Fail(why, "the RZX file ends within a block header");
		const byte id = data[at];
		const dword length = Dword(data + at + 1);
		// The lower bound keeps the walk moving, as a length of 0 would leave `at` where it is for
		// ever. Comparing with `size - at` avoids a sum that could wrap.
		if(length < BLOCK_HEADER || length > size - at)
			return Fail(why, "the RZX block 0x%02X at %zu claims %u bytes", id, at, length);
		const byte* d = data + at + BLOCK_HEADER;
		const size_t n = length - BLOCK_HEADER;
		at += length;
		if(id == BLOCK_CREATOR && n >= CREATOR_SIZE)
			rzx->creator = Text(d, CREATOR_NAME);
		else if(id == BLOCK_SNAPSHOT && snapshot)
			break; // the next recording of the file, from a snapshot of its own
		else if(id == BLOCK_SNAPSHOT)
		{
			if(!ReadSnapshot(d, n, rzx, why))
				return false;
			snapshot = true;
		}
		else if(id == BLOCK_INPUT && !snapshot)
			return Fail(why, "the RZX recording has input before its snapshot");
		else if(id == BLOCK_INPUT && !ReadInput(d, n, rzx, why))
			return false;
	}
	if(!snapshot)
		return Fail(why, "the RZX recording has no snapshot");
	if(rzx->frames.empty())
		return Fail(why, "the RZX recording has no frames");
	return true;
}

std::vector<byte> WriteRzx(const eRzx& rzx)
{
	std::vector<byte> out = {'R', 'Z', 'X', '!', MAJOR, MINOR, 0, 0, 0, 0};
	std::vector<byte> creator(CREATOR_NAME, 0);
	// The name and its terminator must fit in CREATOR_NAME bytes. The four bytes added next bring
	// the body to CREATOR_SIZE, below which ParseRzx ignores the block.
	std::memcpy(creator.data(), CREATOR, sizeof(CREATOR));
	creator.insert(creator.end(), {0, 0, 1, 0});
	PutBlock(out, BLOCK_CREATOR, creator);

	// Used for both bodies: the next call of Packed overwrites it, so each body is appended to its
	// block first.
	std::vector<byte> packed;
	std::vector<byte> snapshot;
	PutDword(snapshot, Packed(rzx.snapshot, SNAPSHOT_COMPRESSED, &packed));
	for(size_t i = 0; i < 4; ++i)
		snapshot.push_back(i < rzx.snapshot_type.size() ? byte(rzx.snapshot_type[i]) : 0);
	PutDword(snapshot, dword(rzx.snapshot.size()));
	snapshot.insert(snapshot.end(), packed.begin(), packed.end());
	PutBlock(out, BLOCK_SNAPSHOT, snapshot);

	std::vector<byte> frames;
	for(const eRzxFrame& f : rzx.frames)
	{
		// Low byte first. A frame that was read as a repeat is written with its values in full, so
		// REPEAT is not used here.
		frames.insert(frames.end(), {byte(f.fetches), byte(f.fetches >> 8), byte(f.reads), byte(f.reads >> 8)});
		frames.insert(frames.end(), rzx.Values(f), rzx.Values(f) + f.reads);
	}
	std::vector<byte> input;
	PutDword(input, dword(rzx.frames.size()));
	input.push_back(0);
	PutDword(input, 0);
	PutDword(input, Packed(frames, INPUT_COMPRESSED, &packed));
	input.insert(input.end(), packed.begin(), packed.end());
	PutBlock(out, BLOCK_INPUT, input);
	return out;
}
} // namespace xSnapshot
