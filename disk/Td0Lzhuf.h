#pragma once
// eTd0Lzhuf: the "advanced compression" of Teledisk 2.x images, an LZSS coder whose symbols
// and match positions are Huffman codes that adapt to the data. The decoder keeps a ring
// of the last 4096 bytes (preset to spaces); each symbol is a literal byte (0-255) or a
// match of 3 to 60 bytes (256 up) copied from a position in the ring whose high six bits
// have a code of their own. The tree of the 314 symbols is updated after every symbol and
// rebuilt with halved counts when the root's count reaches 0x8000. The stream has no end
// code: bytes are taken on demand until the image's structure is complete, and the stream
// counts as ended once its input bits are used up.
//
//   eTd0Lzhuf in(data, size);
//   byte b; while(in.Get(&b)) ...

#include <cstddef>

#include "base/Types.h"

namespace xDisk
{
// The adaptive code of the 314 symbols: a tree whose leaves are kept ordered by count.
class eLzhufTree
{
public:
	static constexpr int RING = 4096, LOOK_AHEAD = 60, THRESHOLD = 2;
	static constexpr int N_CHAR = 256 - THRESHOLD + LOOK_AHEAD; // 314 symbols
	static constexpr int MATCH = 256;							   // the first match symbol: 3 bytes

	eLzhufTree();
	// The symbol whose code the bits give (`bit()` returns the next one), then Update.
	template<class BitFn> int Decode(BitFn bit)
	{
		int c = son[ROOT];
		while(c < T)
			c = son[c + bit()];
		c -= T;
		Update(c);
		return c;
	}
	// The code of a symbol, first bit first, in `bits` (at most MAX_CODE); then Update.
	static constexpr int MAX_CODE = 48;
	int Encode(int symbol, byte* bits);
	// The code of the high six bits of a match position: its length in bits (3 to 8) and the
	// first byte of every code that starts with it.
	static int PositionCodeLength(int first_byte);
	static int PositionHigh(int first_byte);

private:
	static constexpr int T = N_CHAR * 2 - 1; // 627 nodes
	static constexpr int ROOT = T - 1;
	static constexpr unsigned MAX_FREQ = 0x8000;

	void Update(int symbol);
	void Rebuild();

	unsigned freq[T + 1];
	int son[T];
	int prnt[T + N_CHAR];
};

class eTd0Lzhuf
{
public:
	eTd0Lzhuf(const byte* data, size_t size);
	// The next byte of the decoded stream; false once the input is used up.
	bool Get(byte* value);

private:
	static constexpr int RING = eLzhufTree::RING;

	int Bit();
	int Bits(int n);
	int DecodePosition();

	const byte* in;
	size_t size;
	size_t bit_pos = 0; // bits taken from `in`
	eLzhufTree tree;
	byte ring[RING];
	int r = RING - eLzhufTree::LOOK_AHEAD;
	int copy_from = 0, copy_left = 0; // the rest of a match
};
} // namespace xDisk
