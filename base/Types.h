#pragma once
// Basic integer types of the device and port interfaces, and the owning-pointer helper.

#include <cstdint>

using byte = std::uint8_t;
using word = std::uint16_t;
using dword = std::uint32_t;

// Deletes what an owning pointer holds and clears the pointer.
template<class T> inline void SAFE_DELETE(T*& p)
{
	delete p;
	p = nullptr;
}
