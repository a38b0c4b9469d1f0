#include "tape/TapeSave.h"

#include "board/Memory.h"
#include "board/Rom.h"
#include "z80/Z80.h"

namespace
{
constexpr word SA_BYTES = 0x04C2;
constexpr word SA_LD_RET = 0x053F;
// The first bytes of SA-BYTES (LD HL,SA/LD-RET; PUSH HL) and of SA-LEADER (DJNZ SA-LEADER):
// the ROM in slot 0 is the one whose addresses these are.
constexpr byte SA_BYTES_CODE[] = {0x21, 0x3F, 0x05, 0xE5};
constexpr byte SA_LEADER_CODE[] = {0x10, 0xFE};
constexpr byte CARRY = 0x01;

bool Holds(const eMemory* memory, word at, const byte* code, int n)
{
	for(int i = 0; i < n; ++i)
	{
		if(memory->ReadByte(word(at + i)) != code[i])
			return false;
	}
	return true;
}
} // namespace

bool TakeTapeSave(xZ80::eZ80* cpu, const eMemory* memory, std::vector<byte>* block)
{
	if(!MaySaveAt(cpu->pc) || memory->Page(0) != ROM_48)
		return false;
	if(!Holds(memory, SA_BYTES, SA_BYTES_CODE, 4) || !Holds(memory, SA_LEADER, SA_LEADER_CODE, 2))
		return false;
	if(memory->ReadByte(cpu->sp) != byte(SA_LD_RET) || memory->ReadByte(word(cpu->sp + 1)) != SA_LD_RET >> 8)
		return false;
	const byte flag = byte(cpu->alt_af >> 8);
	const word start = word(cpu->ix + 1), length = word(cpu->de - 1);
	block->assign(1, flag);
	byte sum = flag;
	for(unsigned i = 0; i < length; ++i)
	{
		const byte b = memory->ReadByte(word(start + i));
		block->push_back(b);
		sum ^= b;
	}
	block->push_back(sum);
	// As SA-BYTES leaves: IX past the block, DE run down, the RET into SA/LD-RET taken.
	cpu->ix = word(start + length);
	cpu->de = 0;
	cpu->f |= CARRY;
	cpu->sp += 2;
	cpu->pc = SA_LD_RET;
	return true;
}
