#pragma once
// Little-endian words and double words as the snapshot formats store them.

#include <vector>

#include "base/Types.h"

namespace xSnapshot
{
inline word Word(const byte* p)
{
	return word(p[0] | p[1] << 8);
}
inline void PutWord(byte* p, word value)
{
	p[0] = byte(value);
	p[1] = byte(value >> 8);
}
inline dword Dword(const byte* p)
{
	return dword(p[0] | p[1] << 8 | p[2] << 16 | dword(p[3]) << 24);
}
inline void PutDword(std::vector<byte>& out, dword v)
{
	for(int i = 0; i < 4; ++i)
		out.push_back(byte(v >> 8 * i));
}
} // namespace xSnapshot
