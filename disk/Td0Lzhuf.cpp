#include "disk/Td0Lzhuf.h"

#include <cstring>

namespace xDisk
{
// The length in bits of the code whose first byte is `b` (codes of the high six bits of a
// match position, assigned in increasing value from 000): 3 bits for 0, 4 for 1-3, 5 for
// 4-11, 6 for 12-23, 7 for 24-47, 8 for 48-63.
int eLzhufTree::PositionCodeLength(int b)
{
	if(b < 0x20)
		return 3;
	if(b < 0x50)
		return 4;
	if(b < 0x90)
		return 5;
	if(b < 0xC0)
		return 6;
	if(b < 0xF0)
		return 7;
	return 8;
}
int eLzhufTree::PositionHigh(int b)
{
	if(b < 0x20)
		return 0;
	if(b < 0x50)
		return 1 + ((b - 0x20) >> 4);
	if(b < 0x90)
		return 4 + ((b - 0x50) >> 3);
	if(b < 0xC0)
		return 12 + ((b - 0x90) >> 2);
	if(b < 0xF0)
		return 24 + ((b - 0xC0) >> 1);
	return 48 + (b - 0xF0);
}

eLzhufTree::eLzhufTree()
{
	for(int i = 0; i < N_CHAR; ++i)
	{
		freq[i] = 1;
		son[i] = i + T;
		prnt[i + T] = i;
	}
	for(int i = 0, j = N_CHAR; j <= ROOT; i += 2, ++j)
	{
		freq[j] = freq[i] + freq[i + 1];
		son[j] = i;
		prnt[i] = prnt[i + 1] = j;
	}
	freq[T] = 0xFFFF;
	prnt[ROOT] = 0;
}

int eLzhufTree::Encode(int symbol, byte* bits)
{
	// The slots of a pair are an even and an odd one: the bit that leads to a slot is its
	// lowest bit. From the leaf's slot up to the root's the bits come last first.
	byte reversed[MAX_CODE];
	int n = 0;
	for(int k = prnt[symbol + T]; k != ROOT && n < MAX_CODE; k = prnt[k])
		reversed[n++] = byte(k & 1);
	for(int i = 0; i < n; ++i)
		bits[i] = reversed[n - 1 - i];
	Update(symbol);
	return n;
}

eTd0Lzhuf::eTd0Lzhuf(const byte* data, size_t size) : in(data), size(size)
{
	std::memset(ring, ' ', sizeof(ring));
}

int eTd0Lzhuf::Bit()
{
	const size_t at = bit_pos++;
	return at / 8 < size ? (in[at / 8] >> (7 - at % 8)) & 1 : 0;
}

int eTd0Lzhuf::Bits(int n)
{
	int v = 0;
	while(n--)
		v = v << 1 | Bit();
	return v;
}

int eTd0Lzhuf::DecodePosition()
{
	const int b = Bits(8);
	const int length = eLzhufTree::PositionCodeLength(b);
	const int v = (b << (length - 2) | Bits(length - 2)) & 0x3F;
	return eLzhufTree::PositionHigh(b) << 6 | v;
}

void eLzhufTree::Update(int symbol)
{
	if(freq[ROOT] == MAX_FREQ)
		Rebuild();
	int c = prnt[symbol + T];
	do
	{
		const unsigned k = ++freq[c];
		if(k > freq[c + 1])
		{
			int l = c + 1;
			while(k > freq[l + 1])
				++l;
			freq[c] = freq[l];
			freq[l] = k;
			const int i = son[c];
			prnt[i] = l;
			if(i < T)
				prnt[i + 1] = l;
			const int j = son[l];
			son[l] = i;
			prnt[j] = c;
			if(j < T)
				prnt[j + 1] = c;
			son[c] = j;
			c = l;
		}
		c = prnt[c];
	} while(c != 0);
}

void eLzhufTree::Rebuild()
{
	for(int i = 0, j = 0; i < T; ++i)
	{
		if(son[i] >= T)
		{
			freq[j] = (freq[i] + 1) / 2;
			son[j] = son[i];
			++j;
		}
	}
	for(int i = 0, j = N_CHAR; j < T; i += 2, ++j)
	{
		const unsigned f = freq[i] + freq[i + 1];
		int k = j - 1;
		while(f < freq[k])
			--k;
		++k;
		std::memmove(freq + k + 1, freq + k, sizeof(freq[0]) * (j - k));
		std::memmove(son + k + 1, son + k, sizeof(son[0]) * (j - k));
		freq[k] = f;
		son[k] = i;
	}
	for(int i = 0; i < T; ++i)
	{
		const int k = son[i];
		prnt[k] = i;
		if(k < T)
			prnt[k + 1] = i;
	}
}

bool eTd0Lzhuf::Get(byte* value)
{
	if(!copy_left)
	{
		if(bit_pos >= size * 8)
			return false;
		const int c = tree.Decode([this] { return Bit(); });
		if(c < eLzhufTree::MATCH)
		{
			*value = byte(c);
			ring[r] = *value;
			r = (r + 1) & (RING - 1);
			return true;
		}
		copy_from = (r - DecodePosition() - 1) & (RING - 1);
		copy_left = c - (eLzhufTree::MATCH - 1) + eLzhufTree::THRESHOLD;
	}
	*value = ring[copy_from];
	copy_from = (copy_from + 1) & (RING - 1);
	ring[r] = *value;
	r = (r + 1) & (RING - 1);
	--copy_left;
	return true;
}
} // namespace xDisk
