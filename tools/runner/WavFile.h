#pragma once
// Writes 44100 Hz signed 16-bit stereo samples (one 32-bit word per pair, left in the low
// half, as the sound devices make them) as a RIFF WAVE file.

#include <vector>

#include "base/Types.h"

namespace xTools
{
bool WriteWav(const char* name, const std::vector<dword>& samples);
} // namespace xTools
