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
// instruction through the same path (without the hook), for tests and tools. While an input
// recording plays, its frames end at fetch counts instead (on_fetch_limit). The hook may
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
//
// Where and when: while an instruction runs, pc and t live in an eNow that its handler
// takes, not in the members. The entries of ops_noprefix receive them as arguments (as they
// stood when the opcode fetch began, which the entry then counts), with the host page the
// opcode came from (operands are read from it until they run into the
// next page), and pass them on to the next entry, so inside a run they stay in host
// registers. The members `pc` and `t` are written where something outside the run can look
// at them: before each port access (and taken back after it), before the hook and when
// the run ends; a write that lets the ULA catch up hands them over the same way, and a
// push that must (into the screen while the beam lags, or across two slots) is left to the
// entry, which stores it once the instruction is done and jumps on. Outside a run (between
// frames, in Step's caller, in the hook) the members are the processor's state. The
// prefixed tables take the eNow of the prefix's entry by reference.
// A prefix chain (DD/FD/CB/ED and its instruction) is one indivisible step; only an endless
// run of DD/FD bytes is cut shortly past the frame end, so that it cannot hold the frame.
//
// Before each fetch inside the window the ROM device may page TR-DOS in or out
// (eRom::TrDosSwitch). HALT does not spin: it moves time straight to the frame end in 4
// T-state steps (while frames end at fetch counts, only up to the next count).
//
// Register pairs are words whose halves are reachable in place (c/b, f/a, ixl/ixh...: low
// byte first, as on the little-endian hosts this runs on). Everything is public: the
// machine, the snapshot code, the tape trap and the tests read and write registers, `t`,
// `im`, the flip-flops and `halted` directly.

#include <array>
#include <cstdint>

#include "board/Memory.h"
#include "board/Rom.h"
#include "base/Types.h"
#include "board/Ula.h"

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
	// Where and when the processor is while it runs an instruction: pc and t as the handlers
	// keep them, in host registers inside a run (see Threaded), in the members outside.
	// `page` is the host memory of the 256-byte page the last opcode was fetched from, which
	// holds the operand bytes after it unless they run into the next page.
	struct eNow
	{
		unsigned pc; // only its low 16 bits count: it is cut to a word where it is used
		int t;
		const byte* page;
		// A push left to the entry (to (sp) when the instruction is done, a push being an
		// instruction's last access to memory): one into the screen page while the ULA lags
		// behind, or one that straddles two slots. The call it takes is then a jump at the
		// entry's end, and the common path saves no registers for it.
		bool late;
		word late_value;
		int late_t;
	};
	typedef void (eZ80::*eHandler)(eNow&);
	typedef byte (eZ80::*eBitHandler)(byte);
	typedef void (*eOp)(eZ80*, unsigned pc, int t, const byte* page); // ops_noprefix: the opcode fetched from pc at t
	typedef void (*ePrefixedOp)(eZ80*, eNow&);    // ops_cb, ops_dd, ops_fd, ops_ed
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
	void Write(word address, byte value) { WriteAt(address, value, t); }
	// The same at T-state `tact`.
	[[gnu::always_inline]] void WriteAt(word address, byte value, int tact)
	{
		if(byte* page = map.write[address >> 14])
		{
			byte* at = page + (address & 0x3FFF);
			CatchUpUlaFor(at, 1, tact);
			*at = value;
		}
	}
	// Catches the ULA up to `tact` when any of the `n` bytes from `at` lies in the screen page.
	[[gnu::always_inline]] void CatchUpUlaFor(const byte* at, int n, int tact)
	{
		if(UlaLagsFor(at, n, tact))
			ula->UpdateRay(tact);
	}
	// Whether a write of `n` bytes from `at` at `tact` must let the ULA catch up first.
	[[gnu::always_inline]] bool UlaLagsFor(const byte* at, int n, int tact) const
	{
		const std::uintptr_t offset = std::uintptr_t(at) + n - 1 - std::uintptr_t(ula->ScreenBase());
		return offset < std::uintptr_t(eUla::SCREEN_BYTES + n - 1) && ula->BeamTact() < tact;
	}

	// R as software reads it: seven counting bits and the bit 7 written by LD R,A.
	byte R() const { return byte((r_low & 0x7F) | r_hi); }
	// LD R,A: the counting bits jump, the count of fetches does not.
	void SetR(byte value)
	{
		r_moved += dword(value) - r_low;
		r_low = value;
		r_hi = value & 0x80;
	}
	// The M1 fetches (prefixes included, the interrupt's acknowledge not) made since the
	// processor was built, modulo 2^32; a state put into r_low directly moves it.
	dword Fetches() const { return r_low - r_moved; }

	eMemory* memory;
	eRom* rom;
	eUla* ula;
	eDevices* devices;
	eStepHookSlot step_hook; // before each instruction outside the interrupt window; may be null
	int t;               // T-states since the start of the frame
	int im;
	int ei_at;           // `t` right after the last EI: no interrupt is taken while t equals it
	int frame_length;    // T-states per frame; test rigs set it between frames
	dword r_low;         // refresh counter, one step per M1 fetch; only its bits 0-6 are R's
	word pc;
	word sp;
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

private:
	// The memory's map, kept here by the memory (eMemory::MirrorTo) so that an access is one
	// load from the processor; its fetch part leaves the watched window out. Ahead of the
	// tables, so that its offsets stay small on hosts whose loads take only short ones.
	eMemoryMap map;

public:
	eOp ops_noprefix[256];
	ePrefixedOp ops_cb[256];
	ePrefixedOp ops_dd[256];
	ePrefixedOp ops_fd[256];
	ePrefixedOp ops_ed[256];
	eBitOp ops_ddcb[256];
	byte* reg_by_code[8]; // B C D E H L scratch A: where DDCB results are copied
	byte scratch;

private:
	// ---- access paths (always inline: they are the hot path, and the instruction
	// handlers are many, so the compiler's growth limits would otherwise outline some) ----
	[[gnu::always_inline]] byte Read(word address) const { return map.read[address >> 14][address & 0x3FFF]; }
	// Both bytes from one slot lookup unless the pair straddles two slots.
	// (The address is taken as a plain unsigned: kept in a word the compiler masks it again
	// at every step.)
	[[gnu::always_inline]] word Read16(word address) const
	{
		const unsigned a = address;
		if((a & 0x3FFF) == 0x3FFF) [[unlikely]]
			return word(Read(address) | Read(word(a + 1)) << 8);
		const byte* p = map.read[a >> 14] + (a & 0x3FFF);
		return word(p[0] | p[1] << 8);
	}
	// The page of the byte at `address` in the read map.
	[[gnu::always_inline]] const byte* PageOf(word address) const
	{
		return map.read[address >> 14] + (address & 0x3F00);
	}
	[[gnu::always_inline]] byte FetchM1(eNow& now)
	{
		now.page = PageOf(now.pc);
		const byte op = now.page[now.pc & 0xFF];
		++now.pc;
		++r_low;
		now.t += 4;
		return op;
	}
	// Operands follow their opcode: pc moves on from it one byte at a time, so while its low
	// byte is not 0 it is still in the opcode's page. Operands that run into the next page
	// take that page for the ones after them.
	[[gnu::always_inline]] byte Imm8(eNow& now)
	{
		const byte low = byte(now.pc);
		if(!low) [[unlikely]]
			now.page = PageOf(now.pc);
		++now.pc;
		return now.page[low];
	}
	[[gnu::always_inline]] word Imm16(eNow& now)
	{
		const unsigned low = byte(now.pc);
		word v;
		if(low - 1 < 0xFE) [[likely]]
			v = word(now.page[low] | now.page[low + 1] << 8);
		else
		{
			v = Read16(now.pc);
			now.page = PageOf(word(now.pc + 1));
		}
		now.pc += 2;
		return v;
	}
	// An instruction's writes. The rare one that lets the ULA catch up first is a call that
	// also stores, with pc and t left in the members and taken back: the instruction's values
	// need not outlive the call, so the common path saves no registers for it.
	[[gnu::always_inline]] void Write(eNow& now, word address, byte value)
	{
		if(byte* page = map.write[address >> 14])
		{
			byte* at = page + (address & 0x3FFF);
			if(UlaLagsFor(at, 1, now.t)) [[unlikely]]
				CatchUpAndStore(now, at, value);
			else
				*at = value;
		}
	}
	[[gnu::always_inline]] void CatchUpAndStore(eNow& now, byte* at, byte value)
	{
		Publish(now);
		CatchUpAndStore(at, value);
		TakeBack(now);
	}
	// Catches the ULA up to `t` and stores `value` at `at`.
	[[gnu::noinline]] void CatchUpAndStore(byte* at, byte value);
	// Port accesses at now.t; the members show where and when the processor is, for a device
	// that looks.
	byte In(eNow& now, word port);
	void Out(eNow& now, word port, byte value);
	[[gnu::always_inline]] void Publish(const eNow& now)
	{
		pc = now.pc;
		t = now.t;
	}
	// After a call that may have moved them (a device, the ULA), the members back into `now`.
	[[gnu::always_inline]] void TakeBack(eNow& now) const
	{
		now.pc = pc;
		now.t = t;
	}
	// Sets the window for the current ROM page (in the memory's fetch map) and ends the
	// current run.
	static void PageChanged(void* cpu);
	// Puts the hooked entries where the hook wants to be called, and ends the current run.
	void HookChanged();
	void EndRun() { run_until = NO_RUN; }
	friend class eStepHookSlot;
	// Runs the instruction at the members' pc and t: its fetch, then its entry, which leaves
	// the members where the instruction (or the run it starts) ended.
	[[gnu::always_inline]] void Execute()
	{
		const byte* page = PageOf(pc);
		const byte op = page[pc & 0xFF];
		++r_low;
		ops_noprefix[op](this, pc, t, page);
	}
	// The entries of ops_noprefix: the instruction's handler, then, inside a run of the frame
	// loop, the next instruction straight away (TR-DOS switch and hook when it is watched,
	// fetch, dispatch, as the loop does). pc and t go from entry to entry as arguments and
	// stay in host registers; the members are written only where something outside the run
	// can look: port accesses, the hook, the run's end. Every entry has its own dispatch site
	// (no_icf keeps the compiler from folding them into one), which the host's branch
	// predictor keys on the instruction before: a single site mispredicts on nearly every
	// change of handler. A run is bounded (RUN_TACTS, at most some 500 instructions), so the
	// nesting stays within a small stack where the last call is not made a jump (unoptimised
	// builds); optimised builds make it a jump, and a long run keeps the loop's own dispatch,
	// which predicts poorly, rare. The common case, nothing watched, has its own path
	// without a call, so that the registers the handler left need not be reloaded for the
	// fetch and none is saved for the watched case, which is a jump of its own.
	template<eHandler OP> ZORVEXA_NO_ICF static void Threaded(eZ80* z, unsigned pc, int t, const byte* page)
	{
		// The fetch's step of pc and its 4 T-states are taken here rather than by the caller,
		// so that they fold into the handler's own steps.
		eNow now{pc + 1, t + 4, page, false, 0, 0};
		(z->*OP)(now);
		if(now.late) [[unlikely]]
		{
			z->Publish(now);
			return LatePushThenNext(z, now.late_value, now.late_t);
		}
		if(now.t >= z->run_until)
			return z->Publish(now);
		// The fetch map leaves the watched window out: one lookup finds the opcode's page
		// or tells that the TR-DOS switch comes first.
		const byte* next = z->map.fetch[word(now.pc) >> 8];
		if(!next) [[unlikely]]
			return WatchedNext(z, now.pc, now.t); // a jump: the common path saves no register for a call
		const byte op = next[byte(now.pc)];
		++z->r_low;
		z->ops_noprefix[op](z, now.pc, now.t, next);
	}
	// Stores the late push, then goes on with the run from the members.
	[[gnu::noinline]] static void LatePushThenNext(eZ80* z, word value, int tact)
	{
		z->StoreLate(eNow{z->pc, z->t, nullptr, true, value, tact});
		if(z->t >= z->run_until)
			return;
		z->BeforeFetch(); // outside the watched window it changes nothing
		z->Execute();
	}
	[[gnu::noinline]] static void WatchedNext(eZ80* z, word pc, int t)
	{
		z->pc = pc;
		z->t = t;
		z->BeforeFetch();
		z->Execute();
	}
	// The entries of ops_noprefix for the first bytes the hook asks for: inside a run of the
	// frame loop, the hook sees the instruction as it was before its fetch (which is taken
	// back and done again), then the instruction runs, or, when the hook moved pc, the one
	// there. Outside the main part of the frame (the interrupt window, Step) the hook is not
	// called.
	template<eHandler OP> ZORVEXA_NO_ICF static void Hooked(eZ80* z, unsigned pc, int t, const byte* page)
	{
		if(z->in_main_part)
		{
			const word at = word(pc);
			z->pc = at;
			z->t = t;
			--z->r_low;
			z->step_hook(z);
			if(z->pc != at)
			{
				z->BeforeFetch();
				z->Execute();
				return;
			}
			page = z->PageOf(z->pc);
			pc = z->pc;
			t = z->t;
			++z->r_low;
		}
		Threaded<OP>(z, pc, t, page);
	}
	// The TR-DOS switch, as the frame loop runs it before each fetch in the window.
	void BeforeFetch() { rom->TrDosSwitch(pc); }
	static const eOp* ThreadedOps();
	static const eOp* HookedOps();
	template<eHandler OP> static void Entry(eZ80* z, eNow& now) { (z->*OP)(now); }
	template<eBitHandler OP> static byte BitEntry(eZ80* z, byte v) { return (z->*OP)(v); }
	static constexpr int RUN_TACTS = 2048;
	static constexpr int NO_RUN = -0x7FFFFFFF;
	// Both bytes are written at the same T-state, so the ULA catches up once at most; they
	// go through one slot lookup unless they straddle two slots. Inline in every instruction
	// that pushes (CALL, RST, PUSH): a call would cost about as much as the push. A push that
	// straddles or must let the ULA catch up is left to the entry (eNow::late).
	[[gnu::always_inline]] void Push(eNow& now, word value)
	{
		const unsigned to = word(sp - 2);
		sp = word(to);
		byte* page = map.write[to >> 14];
		if((to & 0x3FFF) == 0x3FFF || (page && UlaLagsFor(page + (to & 0x3FFF), 2, now.t))) [[unlikely]]
		{
			now.late = true;
			now.late_value = value;
			now.late_t = now.t;
		}
		else if(page)
		{
			byte* at = page + (to & 0x3FFF);
			at[1] = byte(value >> 8);
			at[0] = byte(value);
		}
	}
	// The late push: byte by byte through the write path, the ULA catching up once at most.
	void StoreLate(const eNow& now)
	{
		WriteAt(word(sp + 1), byte(now.late_value >> 8), now.late_t);
		WriteAt(sp, byte(now.late_value), now.late_t);
	}
	word Pop()
	{
		const word v = Read16(sp);
		sp += 2;
		return v;
	}
	void Interrupt();
	// Update's frame while frames end at fetch counts (on_fetch_limit).
	void UpdateByFetches();
	// The frame from `t` to its end, threaded, with the step hook.
	void RunMainPart();
	// HALT's M1 cycles, one a fetch, up to `fetches` of them or the frame's end.
	void Spin(dword fetches);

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
	template<eIndex X> word OperandAddress(eNow& now);

	// ---- families shared by several tables ----
	template<int OPR> void Alu(byte x);
	template<int K> byte Shift(byte v);
	template<int B> void BitFlags(byte v, byte undocumented);
	byte Inc8(byte v);
	byte Dec8(byte v);

	// ---- unprefixed (Z80NoPrefix.cpp), HL forms also serve DD/FD ----
	void Nop(eNow&) {}
	void ExAf(eNow& now);
	void Djnz(eNow& now);
	void Jr(eNow& now);
	template<int CC> void JrCc(eNow& now);
	template<int P, eIndex X> void LdPairImm(eNow& now);
	template<int P, eIndex X> void AddPair(eNow& now);
	template<int P> void StoreAIndirect(eNow& now);
	template<int P> void LoadAIndirect(eNow& now);
	template<eIndex X> void StorePairDirect(eNow& now);
	template<eIndex X> void LoadPairDirect(eNow& now);
	void StoreADirect(eNow& now);
	void LoadADirect(eNow& now);
	template<int P, eIndex X> void IncPair(eNow& now);
	template<int P, eIndex X> void DecPair(eNow& now);
	template<int R, eIndex X> void IncReg(eNow& now);
	template<int R, eIndex X> void DecReg(eNow& now);
	template<eIndex X> void IncMem(eNow& now);
	template<eIndex X> void DecMem(eNow& now);
	template<int R, eIndex X> void LdRegImm(eNow& now);
	template<eIndex X> void LdMemImm(eNow& now);
	void Rlca(eNow& now);
	void Rrca(eNow& now);
	void Rla(eNow& now);
	void Rra(eNow& now);
	void Daa(eNow& now);
	void Cpl(eNow& now);
	void Scf(eNow& now);
	void Ccf(eNow& now);
	template<int D, int S, eIndex X> void LdRegReg(eNow& now);
	template<int D, eIndex X> void LdRegMem(eNow& now);
	template<int S, eIndex X> void LdMemReg(eNow& now);
	void Halt(eNow& now);
	template<int OPR, int S, eIndex X> void AluReg(eNow& now);
	template<int OPR, eIndex X> void AluMem(eNow& now);
	template<int OPR> void AluImm(eNow& now);
	template<int CC> void RetCc(eNow& now);
	template<int P, eIndex X> void PopPair(eNow& now);
	template<int P, eIndex X> void PushPair(eNow& now);
	void Ret(eNow& now);
	void Exx(eNow& now);
	template<eIndex X> void JpIndex(eNow& now);
	template<eIndex X> void LdSpIndex(eNow& now);
	template<int CC> void JpCc(eNow& now);
	void Jp(eNow& now);
	void OutImmA(eNow& now);
	void InAImm(eNow& now);
	template<eIndex X> void ExSpIndex(eNow& now);
	void ExDeHl(eNow& now);
	void Di(eNow& now);
	void Ei(eNow& now);
	template<int CC> void CallCc(eNow& now);
	[[gnu::always_inline]] void Call(eNow& now);
	template<int P> void Rst(eNow& now);
	void PrefixCb(eNow& now);
	void PrefixEd(eNow& now);
	template<eIndex X> void PrefixIndex(eNow& now);

	// ---- CB (Z80Cb.cpp) ----
	template<int K, int R> void ShiftReg(eNow& now);
	template<int K> void ShiftMem(eNow& now);
	template<int B, int R> void BitReg(eNow& now);
	template<int B> void BitMem(eNow& now);
	template<int B, int R> void ResReg(eNow& now);
	template<int B> void ResMem(eNow& now);
	template<int B, int R> void SetReg(eNow& now);
	template<int B> void SetMem(eNow& now);

	// ---- ED (Z80Ed.cpp) ----
	template<int R> void InRegC(eNow& now);
	template<int R> void OutCReg(eNow& now);
	template<int P> void SbcHl(eNow& now);
	template<int P> void AdcHl(eNow& now);
	template<int P> void StorePairEd(eNow& now);
	template<int P> void LoadPairEd(eNow& now);
	void Neg(eNow& now);
	void Retn(eNow& now);
	template<int MODE> void Im(eNow& now);
	void LdIA(eNow& now);
	void LdRA(eNow& now);
	void LdAI(eNow& now);
	void LdAR(eNow& now);
	void Rrd(eNow& now);
	void Rld(eNow& now);
	template<int DIR, bool REPEAT> void BlockLoad(eNow& now);
	template<int DIR, bool REPEAT> void BlockCompare(eNow& now);
	template<int DIR, bool REPEAT> void BlockIn(eNow& now);
	template<int DIR, bool REPEAT> void BlockOut(eNow& now);
	void Repeat(eNow& now);

	// ---- DDCB/FDCB (Z80Index.cpp) ----
	template<eIndex X> void IndexBits(eNow& now);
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
	template<eIndex Y> void PrefixChain(eNow& now);

	int run_until; // instructions chain on while t is below this (NO_RUN outside the loop)
	bool in_main_part; // Update runs the frame after the interrupt window: the hook is called

public:
	// Counted where an interrupt is accepted, for a device that splits time at interrupts
	// (an input recording's frames) without adding work to any instruction.
	dword accepted_ints = 0;
	dword int_fetches = 0; // Fetches() as the last accepted interrupt began

	// Frames that end at fetch counts (an input recording that plays): while on_fetch_limit
	// is set, Update takes no interrupt in its window and runs one instruction at a time,
	// without the step hook; once Fetches() has reached fetch_limit (exactly, or inside the
	// last instruction) it calls on_fetch_limit(fetch_owner), which sets the next limit or
	// clears itself, then accepts the interrupt as iff1 allows. HALT spins up to the limit
	// only. The frame's time and the machine around it go on as ever. Unset, it costs one
	// test a frame.
	typedef void (*eFetchLimitHook)(void* owner);
	eFetchLimitHook on_fetch_limit = nullptr;
	void* fetch_owner = nullptr;
	dword fetch_limit = 0;
	// Accepts a maskable interrupt now if iff1 allows and the last instruction was not EI.
	bool AcceptInterrupt();

private:
	dword r_moved = 0; // the jumps LD R,A made in r_low, which Fetches() takes out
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
