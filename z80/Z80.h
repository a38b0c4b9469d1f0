#pragma once
// eZ80: the machine's Z80. It counts time in T-states from the start of the current video
// frame (`t`), and every device learns the time from it: each port access passes `t`, and
// before each memory write the ULA is brought up to `t` so the picture up to that moment is
// drawn with the old memory contents. There is no contention and no wait state.
//
// Driving it: the machine calls Update(int_length) once per frame. Update first runs the
// interrupt window (the first int_length T-states, where a maskable interrupt is accepted
// as soon as iff1 allows, one instruction after EI), then the rest of the frame, calling
// step_hook (fast tape loading) before each instruction there. On return `t` holds the
// overshoot past frame_length, with which the next frame starts. Step() runs exactly one
// instruction through the same path (without the hook), for tests and tools. The hook may
// be set or cleared at any time, also by a device or by the hook itself; it acts from the
// next instruction. A hook that cares only for instructions with certain first bytes says
// so (step_hook.CallOnlyBefore), and is then not called before the others.
//
// Decoding: each opcode byte fetched in an M1 cycle (prefixes too) costs 4 T-states and one
// refresh step, then goes through one of six tables of handlers (ops_noprefix, ops_cb,
// ops_dd, ops_fd, ops_ed, ops_ddcb). The handlers are instantiated from templates on the
// register, condition, operation or index register; the tables are generated from the
// opcode bits by constexpr decoders (Z80NoPrefix.cpp, Z80Cb.cpp, Z80Ed.cpp, Z80Index.cpp).
// In the main part of the frame the entries of ops_noprefix go on to the next instruction
// themselves for a short run (Threaded), so that each has its own dispatch site; the order
// of events is that of the plain loop. Inside a run an instruction tests only the run's end
// and one address window: the addresses where the TR-DOS switch can act under the current
// ROM page, left out of the memory's map for opcode fetches so that the fetch finds them. A
// change of the ROM page (the ROM device tells the processor) renews the window and ends
// the run. The hook costs nothing in the instructions it is not called for:
// while one is set, the entries of ops_noprefix for the first bytes it asks for are
// replaced by ones that call it first (Hooked); a change of the hook rewires them and ends
// the run.
// A prefix chain (DD/FD/CB/ED and its instruction) is one indivisible step; only an endless
// run of DD/FD bytes is cut shortly past the frame end, so that it cannot hold the frame.
//
// Before each fetch inside the window the ROM device may page TR-DOS in or out
// (eRom::TrDosSwitch). HALT does not spin: it moves time straight to the frame end in 4
// T-state steps.
//
// Register pairs are words whose halves are reachable in place (c/b, f/a, ixl/ixh...: low
// byte first, as on the little-endian hosts this runs on). Everything is public: the
// machine, the snapshot code, the tape trap and the tests read and write registers, `t`,
// `im`, the flip-flops and `halted` directly.

#include <array>
#include <cstdint>

#include "machine/Rom.h"
#include "machine/Types.h"
#include "machine/Ula.h"

// Keeps GCC from folding identical functions into one (clang has no such pass to stop).
#if defined(__clang__)
#define ZORVEXA_NO_ICF
#else
#define ZORVEXA_NO_ICF [[gnu::no_icf]]
#endif

class eDevices;

namespace xZ80
{
// Which register pair an HL-type instruction works on: plain, after DD, after FD.
enum eIndex
{
	IDX_HL,
	IDX_IX,
	IDX_IY
};

class eZ80;
typedef void (*eStepHook)(eZ80*);
typedef std::array<bool, 256> eOpcodeSet; // by the first byte of an instruction

// Where the processor keeps its step hook: read and called like the function pointer it
// holds, and assigned like one; an assignment also tells the processor, which renews its
// address window and ends the current run (see eZ80).
class eStepHookSlot
{
public:
	explicit eStepHookSlot(eZ80* cpu) : cpu(cpu) {}
	eStepHookSlot(const eStepHookSlot&) = delete;
	eStepHookSlot& operator=(const eStepHookSlot&) = delete;
	eStepHookSlot& operator=(eStepHook h);
	operator eStepHook() const { return hook; }
	// From now until the hook is next assigned, it is called only before instructions
	// whose first byte is in `first_bytes` (which must outlive that time).
	void CallOnlyBefore(const eOpcodeSet& first_bytes);
	bool CalledBefore(byte first_byte) const { return hook && (!only || (*only)[first_byte]); }

private:
	eStepHook hook = nullptr;
	const eOpcodeSet* only = nullptr; // null: before every instruction
	eZ80* cpu;
};

class eZ80
{
public:
	// A handler as the decoders name it, and a table entry: a plain function taking the
	// processor, so that a dispatch is one indirect call with no member-pointer adjustment
	// or virtual test. Entry and BitEntry turn one into the other at compile time.
	typedef void (eZ80::*eHandler)();
	typedef byte (eZ80::*eBitHandler)(byte);
	typedef void (*eOp)(eZ80*);
	typedef byte (*eBitOp)(eZ80*, byte);
	typedef xZ80::eStepHook eStepHook;

	eZ80(eMemory* memory, eDevices* devices, unsigned frame_length);
	~eZ80();
	eZ80(const eZ80&) = delete;
	eZ80& operator=(const eZ80&) = delete;

	void Reset();
	// Runs one frame; the interrupt is requested for its first int_length T-states.
	void Update(int int_length);
	// Runs one instruction (a whole prefix chain) at `t`, with the TR-DOS switch first.
	void Step()
	{
		rom->TrDosSwitch(pc);
		Execute();
	}
	// The memory write path: the byte goes to RAM (or is dropped when the slot shows ROM).
	// The beam draws only the 6912 bytes of the screen page, so only a write there can
	// change the picture: before such a write the ULA catches up to `t`, drawing the memory
	// as it was; writes anywhere else let it lag until the next write that matters, or the
	// next port access or frame end, with the same picture.
	void Write(word address, byte value)
	{
		if(byte* page = write_slots[address >> 14])
		{
			byte* at = page + (address & 0x3FFF);
			CatchUpUlaFor(at, 1);
			*at = value;
		}
	}
	// Catches the ULA up when any of the `n` bytes from `at` lies in the screen page.
	void CatchUpUlaFor(const byte* at, int n)
	{
		const std::uintptr_t offset = std::uintptr_t(at) + n - 1 - std::uintptr_t(ula->ScreenBase());
		if(offset < std::uintptr_t(eUla::SCREEN_BYTES + n - 1) && ula->BeamTact() < t)
			ula->UpdateRay(t);
	}

	// R as software reads it: seven counting bits and the bit 7 written by LD R,A.
	byte R() const { return byte((r_low & 0x7F) | r_hi); }
	void SetR(byte value)
	{
		r_low = value;
		r_hi = value & 0x80;
	}

	eMemory* memory;
	eRom* rom;
	eUla* ula;
	eDevices* devices;
	eStepHookSlot step_hook; // before each instruction outside the interrupt window; may be null
	int t;               // T-states since the start of the frame
	int im;
	int ei_at;           // `t` right after the last EI: no interrupt is taken while t equals it
	int frame_length;    // T-states per frame; test rigs set it between frames
	word pc;
	word sp;
	byte r_low;          // refresh counter, one step per M1 fetch; its bit 7 is not R's
	byte i;
	byte r_hi;           // bit 7 of R as LD R,A wrote it
	byte iff1, iff2;
	byte halted;
	word memptr;         // the internal address latch (WZ); BIT n,(HL) shows its high byte
	union
	{
		word ix;
		struct
		{
			byte ixl, ixh;
		};
	};
	union
	{
		word iy;
		struct
		{
			byte iyl, iyh;
		};
	};
	union
	{
		word bc;
		struct
		{
			byte c, b;
		};
	};
	union
	{
		word de;
		struct
		{
			byte e, d;
		};
	};
	union
	{
		word hl;
		struct
		{
			byte l, h;
		};
	};
	union
	{
		word af;
		struct
		{
			byte f, a;
		};
	};
	word alt_bc, alt_de, alt_hl, alt_af;

	eOp ops_noprefix[256];
	eOp ops_cb[256];
	eOp ops_dd[256];
	eOp ops_fd[256];
	eOp ops_ed[256];
	eBitOp ops_ddcb[256];
	byte* reg_by_code[8]; // B C D E H L scratch A: where DDCB results are copied
	byte scratch;

private:
	// ---- access paths (always inline: they are the hot path, and the instruction
	// handlers are many, so the compiler's growth limits would otherwise outline some) ----
	[[gnu::always_inline]] byte Read(word address) const { return read_slots[address >> 14][address & 0x3FFF]; }
	// Both bytes from one slot lookup unless the pair straddles two slots.
	[[gnu::always_inline]] word Read16(word address) const
	{
		if((address & 0x3FFF) == 0x3FFF) [[unlikely]]
			return word(Read(address) | Read(word(address + 1)) << 8);
		const byte* p = read_slots[address >> 14] + (address & 0x3FFF);
		return word(p[0] | p[1] << 8);
	}
	[[gnu::always_inline]] byte FetchM1()
	{
		const byte op = Read(pc++);
		++r_low;
		t += 4;
		return op;
	}
	[[gnu::always_inline]] byte Imm8() { return Read(pc++); }
	[[gnu::always_inline]] word Imm16()
	{
		const word v = Read16(pc);
		pc += 2;
		return v;
	}
	// Sets the window for the current ROM page (in the memory's fetch map) and ends the
	// current run.
	static void PageChanged(void* cpu);
	// Puts the hooked entries where the hook wants to be called, and ends the current run.
	void HookChanged();
	void EndRun() { run_until = NO_RUN; }
	friend class eStepHookSlot;
	[[gnu::always_inline]] void Execute()
	{
		const byte op = FetchM1();
		ops_noprefix[op](this);
	}
	// The entries of ops_noprefix: the instruction's handler, then, inside a run of the frame
	// loop, the next instruction straight away (TR-DOS switch and hook when it is watched,
	// fetch, dispatch, as the loop does). Every entry thus has its own dispatch site (no_icf
	// keeps the compiler from folding them into one), which the host's branch predictor keys
	// on the instruction before: a single site mispredicts on nearly every change of handler.
	// A run is bounded (RUN_TACTS, at most some 500 instructions), so the nesting stays within
	// a small stack where the last call is not made a jump (unoptimised builds); optimised
	// builds make it a jump, and a long run keeps the loop's own dispatch, which predicts
	// poorly, rare. The common case, nothing watched, has its own path without a call, so
	// that the registers the handler left need not be reloaded for the fetch and none is
	// saved for the watched case, which is a jump of its own.
	template<eHandler OP> ZORVEXA_NO_ICF static void Threaded(eZ80* z)
	{
		(z->*OP)();
		if(z->t >= z->run_until)
			return;
		// The fetch map leaves the watched window out: one lookup finds the opcode's page
		// or tells that the TR-DOS switch comes first.
		const byte* page = z->fetch_pages[z->pc >> 8];
		if(!page) [[unlikely]]
			return WatchedNext(z); // a jump: the common path saves no register for a call
		const byte op = page[z->pc & 0xFF];
		++z->pc;
		++z->r_low;
		z->t += 4;
		z->ops_noprefix[op](z);
	}
	[[gnu::noinline]] static void WatchedNext(eZ80* z)
	{
		z->BeforeFetch();
		z->Execute();
	}
	// The entries of ops_noprefix for the first bytes the hook asks for: inside a run of the
	// frame loop, the hook sees the instruction as it was before its fetch (which is taken
	// back and done again), then the instruction runs, or, when the hook moved pc, the one
	// there. Outside the main part of the frame (the interrupt window, Step) the hook is not
	// called.
	template<eHandler OP> ZORVEXA_NO_ICF static void Hooked(eZ80* z)
	{
		if(z->in_main_part)
		{
			z->UnFetch();
			const word at = z->pc;
			z->step_hook(z);
			if(z->pc != at)
			{
				z->BeforeFetch();
				z->Execute();
				return;
			}
			z->FetchM1();
		}
		Threaded<OP>(z);
	}
	void UnFetch()
	{
		--pc;
		--r_low;
		t -= 4;
	}
	// The TR-DOS switch, as the frame loop runs it before each fetch in the window.
	void BeforeFetch() { rom->TrDosSwitch(pc); }
	static const eOp* ThreadedOps();
	static const eOp* HookedOps();
	template<eHandler OP> static void Entry(eZ80* z) { (z->*OP)(); }
	template<eBitHandler OP> static byte BitEntry(eZ80* z, byte v) { return (z->*OP)(v); }
	static constexpr int RUN_TACTS = 2048;
	static constexpr int NO_RUN = -0x7FFFFFFF;
	// Both bytes are written at the same T-state, so the ULA catches up once at most; they
	// go through one slot lookup unless they straddle two slots. Inline in every instruction
	// that pushes (CALL, RST, PUSH): a call would cost about as much as the push.
	[[gnu::always_inline]] void Push(word value)
	{
		sp -= 2;
		if((sp & 0x3FFF) == 0x3FFF) [[unlikely]]
			return PushStraddling(value);
		if(byte* page = write_slots[sp >> 14])
		{
			byte* at = page + (sp & 0x3FFF);
			CatchUpUlaFor(at, 2);
			at[1] = byte(value >> 8);
			at[0] = byte(value);
		}
	}
	[[gnu::noinline]] void PushStraddling(word value)
	{
		Write(word(sp + 1), byte(value >> 8));
		Write(sp, byte(value));
	}
	word Pop()
	{
		const word v = Read16(sp);
		sp += 2;
		return v;
	}
	void Interrupt();

	// ---- operands selected by code (template parameters) ----
	template<eIndex X> word& Index();
	template<eIndex X> byte& IndexHigh();
	template<eIndex X> byte& IndexLow();
	// 8-bit register by code 0-7 (not 6); H and L become IXH/IXL or IYH/IYL under X.
	template<int R, eIndex X = IDX_HL> byte& Reg();
	// Register pair by code for LD/INC/DEC/ADD (3 = SP) and for PUSH/POP (3 = AF).
	template<int P, eIndex X> word& Pair();
	template<int P, eIndex X> word& StackPair();
	template<int CC> bool Condition() const;
	// Address of (HL) or (IX+d)/(IY+d): the latter reads d and adds its 8 T-states.
	template<eIndex X> word OperandAddress();

	// ---- families shared by several tables ----
	template<int OPR> void Alu(byte x);
	template<int K> byte Shift(byte v);
	template<int B> void BitFlags(byte v, byte undocumented);
	byte Inc8(byte v);
	byte Dec8(byte v);

	// ---- unprefixed (Z80NoPrefix.cpp), HL forms also serve DD/FD ----
	void Nop() {}
	void ExAf();
	void Djnz();
	void Jr();
	template<int CC> void JrCc();
	template<int P, eIndex X> void LdPairImm();
	template<int P, eIndex X> void AddPair();
	template<int P> void StoreAIndirect();
	template<int P> void LoadAIndirect();
	template<eIndex X> void StorePairDirect();
	template<eIndex X> void LoadPairDirect();
	void StoreADirect();
	void LoadADirect();
	template<int P, eIndex X> void IncPair();
	template<int P, eIndex X> void DecPair();
	template<int R, eIndex X> void IncReg();
	template<int R, eIndex X> void DecReg();
	template<eIndex X> void IncMem();
	template<eIndex X> void DecMem();
	template<int R, eIndex X> void LdRegImm();
	template<eIndex X> void LdMemImm();
	void Rlca();
	void Rrca();
	void Rla();
	void Rra();
	void Daa();
	void Cpl();
	void Scf();
	void Ccf();
	template<int D, int S, eIndex X> void LdRegReg();
	template<int D, eIndex X> void LdRegMem();
	template<int S, eIndex X> void LdMemReg();
	void Halt();
	template<int OPR, int S, eIndex X> void AluReg();
	template<int OPR, eIndex X> void AluMem();
	template<int OPR> void AluImm();
	template<int CC> void RetCc();
	template<int P, eIndex X> void PopPair();
	template<int P, eIndex X> void PushPair();
	void Ret();
	void Exx();
	template<eIndex X> void JpIndex();
	template<eIndex X> void LdSpIndex();
	template<int CC> void JpCc();
	void Jp();
	void OutImmA();
	void InAImm();
	template<eIndex X> void ExSpIndex();
	void ExDeHl();
	void Di();
	void Ei();
	template<int CC> void CallCc();
	[[gnu::always_inline]] void Call();
	template<int P> void Rst();
	void PrefixCb();
	void PrefixEd();
	template<eIndex X> void PrefixIndex();

	// ---- CB (Z80Cb.cpp) ----
	template<int K, int R> void ShiftReg();
	template<int K> void ShiftMem();
	template<int B, int R> void BitReg();
	template<int B> void BitMem();
	template<int B, int R> void ResReg();
	template<int B> void ResMem();
	template<int B, int R> void SetReg();
	template<int B> void SetMem();

	// ---- ED (Z80Ed.cpp) ----
	template<int R> void InRegC();
	template<int R> void OutCReg();
	template<int P> void SbcHl();
	template<int P> void AdcHl();
	template<int P> void StorePairEd();
	template<int P> void LoadPairEd();
	void Neg();
	void Retn();
	template<int MODE> void Im();
	void LdIA();
	void LdRA();
	void LdAI();
	void LdAR();
	void Rrd();
	void Rld();
	template<int DIR, bool REPEAT> void BlockLoad();
	template<int DIR, bool REPEAT> void BlockCompare();
	template<int DIR, bool REPEAT> void BlockIn();
	template<int DIR, bool REPEAT> void BlockOut();
	void Repeat();

	// ---- DDCB/FDCB (Z80Index.cpp) ----
	template<eIndex X> void IndexBits();
	template<int K> byte ShiftBits(byte v);
	template<int B> byte BitBits(byte v);
	template<int B> byte ResBits(byte v);
	template<int B> byte SetBits(byte v);

	void InitOpNoPrefix();
	void InitOpCB();
	void InitOpDD();
	void InitOpED();
	void InitOpFD();
	void InitOpDDCB();

	template<int OP, eIndex X> static constexpr eHandler NoPrefixOp();
	template<int OP> static constexpr eHandler CbOp();
	template<int OP> static constexpr eHandler EdOp();
	template<int OP> static constexpr eBitHandler DdcbOp();
	template<eIndex Y> void PrefixChain();

	byte* const* read_slots;
	byte* const* write_slots;
	int run_until; // instructions chain on while t is below this (NO_RUN outside the loop)
	bool in_main_part; // Update runs the frame after the interrupt window: the hook is called
	const byte* const* fetch_pages; // the memory's fetch map, without the watched window
};

inline eStepHookSlot& eStepHookSlot::operator=(eStepHook h)
{
	hook = h;
	only = nullptr;
	cpu->HookChanged();
	return *this;
}

inline void eStepHookSlot::CallOnlyBefore(const eOpcodeSet& first_bytes)
{
	if(only == &first_bytes)
		return;
	only = &first_bytes;
	cpu->HookChanged();
}
} // namespace xZ80
