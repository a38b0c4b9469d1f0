#pragma once
// eRGBAColor: one pixel of the user-interface layer, bytes r, g, b, a; as a little-endian
// word red is in bits 0-7. `a` darkens the emulated picture under the pixel (a right shift
// of its components) before r, g and b are added: 0 keeps the picture, 8 removes it, so an
// all-zero pixel is transparent.

#include "base/Types.h"

namespace xUi
{
struct eRGBAColor
{
	byte r = 0, g = 0, b = 0, a = 0;

	constexpr eRGBAColor() = default;
	constexpr eRGBAColor(dword w) : r(byte(w)), g(byte(w >> 8)), b(byte(w >> 16)), a(byte(w >> 24)) {}
	constexpr dword Word() const { return dword(r) | dword(g) << 8 | dword(b) << 16 | dword(a) << 24; }
	constexpr bool operator==(const eRGBAColor&) const = default;
};

inline constexpr eRGBAColor COLOR_TRANSPARENT = 0x00000000;
inline constexpr eRGBAColor COLOR_PANEL = 0x02101010;		  // the picture quartered, lightened a little: white text reads over anything
inline constexpr eRGBAColor COLOR_TEXT = 0x08FFFFFF;		  // white, left alone by recolouring
inline constexpr eRGBAColor COLOR_FOCUS = 0x08008000;		  // green: the focused control
inline constexpr eRGBAColor COLOR_SELECTION = 0x08B06000;	  // the selected line of a list
inline constexpr eRGBAColor COLOR_LATCHED = 0x080000B0;		  // a latched key
inline constexpr eRGBAColor COLOR_LATCHED_FOCUS = 0x08800080; // a latched key with the focus
} // namespace xUi
