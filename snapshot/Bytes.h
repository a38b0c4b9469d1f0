#pragma once
// Little-endian words as both snapshot formats store them.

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
} // namespace xSnapshot
