#pragma once
// xSnapshot: the whole machine state to and from snapshot files. SNA (48K and 128K) and Z80
// (versions 1 to 3) are read, SNA is written: 48K in 48K mode, 128K otherwise. SZX is read
// and written (snapshot/SzxFile.h), with the AY registers and the processor's hidden state;
// SNA and Z80 carry no sound, tape, disk or timing state.
//
//   eLoadError why;
//   xSnapshot::Load(vazeze, "z80", data, size, &why);   // the whole file in memory
//   xSnapshot::Store(vazeze, "game.sna", &why);
//
// A load parses and checks the whole file first: a refused file leaves the machine exactly
// as it was. An accepted one resets the machine, puts the state in through the registers,
// the RAM pages and port writes (as a program's OUT would set border, paging and screen),
// and closes a frame for the devices at the moment of the load. A store writes a temporary
// file beside the target and renames it over the target only once every byte is on disk,
// so a failing store leaves the previous snapshot untouched. Both say why they failed in
// `why`; the caller, who knows the file's name, reports it.

#include <cstddef>

#include "base/LoadError.h"

class eVazeze;

namespace xSnapshot
{
struct eState;

// `type` is the file's extension, "sna", "z80" or "szx". True when the file was accepted.
bool Load(eVazeze* vazeze, const char* type, const void* data, size_t size, eLoadError* why = nullptr);
// True when the whole file was written and has replaced any file of that name: an SZX
// file when the name ends in ".szx", else an SNA file.
bool Store(eVazeze* vazeze, const char* path, eLoadError* why = nullptr);
// Resets the machine and puts a checked state in, closing a frame for the devices at the
// moment of the load.
void Restore(eVazeze* vazeze, const eState& state);
// The snapshot type a store under this name writes: "szx" or "sna".
const char* TypeOfName(const char* path);
// Parses and checks without touching any machine. An SZX file's state leaves out what
// eState has no place for (the AY registers, MEMPTR, the halt): Load puts those in too.
bool Parse(const char* type, const void* data, size_t size, eState* state, eLoadError* why);
} // namespace xSnapshot
