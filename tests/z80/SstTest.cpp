// The single-step vectors: each line of sst/*.jsonl.gz is one instruction run from a random
// processor state on a real Zilog Z80, with the state before and after, the T-states it
// took and the values its port reads saw. Every vector must end in the same registers,
// memory and T-state count. Where this processor deliberately differs from the chip (it
// does not model the Q register, the undocumented flags of block I/O and of repeating
// block instructions, memptr of some instructions, IM 1 for ED 4E/6E, and HALT, which here
// runs to the frame end), the rig computes this processor's documented result instead and counts the case
// under its category. The folder is ZORVEXA_SST_DIR, else the shared z80/sst folder.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/support/PortProbe.h"
#include "tests/support/ProcessorRig.h"
#include "tests/support/TestData.h"
#include "z80/Flags.h"
#include "z80/Z80.h"

namespace
{
// One processor state of a vector.
struct eState
{
	// All fields are plain ints so that one table of int member pointers in eJsonLine::State can
	// fill them. A key the line lacks leaves its field at 0.
	int a = 0, f = 0, b = 0, c = 0, d = 0, e = 0, h = 0, l = 0, i = 0, r = 0;
	int pc = 0, sp = 0, ix = 0, iy = 0, af_ = 0, bc_ = 0, de_ = 0, hl_ = 0, wz = 0;
	int im = 0, iff1 = 0, iff2 = 0;
	// Address and value pairs; a cell not listed counts as 0, which is also what the rig's cleared
	// memory holds there.
	std::vector<std::pair<int, int>> ram;
};
struct ePort
{
	// Entries keep the order of the accesses, which Compare relies on when it pairs them with what
	// the probe recorded.
	int port, value;
	bool read;
};
struct eVector
{
	std::string name;
	eState initial, final;
	int cycles = 0;
	std::vector<ePort> ports;
};

// A reader for exactly this JSON shape: objects, arrays, strings without escapes, integers.
class eJsonLine
{
public:
	explicit eJsonLine(const char* text) : p(text) {}
	// Keys may come in any order and unknown ones are skipped. On false the vector may be partly
	// filled and must not be run.
	bool Parse(eVector* v)
	{
		return Object([&](const std::string& key) {
			if(key == "name")
				return String(&v->name);
			if(key == "initial")
				return State(&v->initial);
			if(key == "final")
				return State(&v->final);
			if(key == "cycles")
				return Number(&v->cycles);
			if(key == "ports")
				return Ports(&v->ports);
			return Skip();
		});
	}

private:
	void Space()
	{
		while(*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
			++p;
	}
	// Skips white space, then takes the character only if it matches. A mismatch leaves it unread,
	// so callers can probe for an empty list or a comma and then try something else.
	bool Char(char ch)
	{
		Space();
		if(*p != ch)
			return false;
		++p;
		return true;
	}
	bool String(std::string* out)
	{
		if(!Char('"'))
			return false;
		const char* start = p;
		while(*p && *p != '"')
			++p;
		// Reaching the terminating zero means that the closing quote is missing, as in a line cut
		// short.
		if(!*p)
			return false;
		out->assign(start, p);
		++p;
		return true;
	}
	bool Number(int* out)
	{
		Space();
		char* end;
		const long v = std::strtol(p, &end, 10);
		if(end == p)
			return false;
		*out = int(v);
		p = end;
		return true;
	}
	// The callback is entered just past the colon and must consume the whole value, otherwise the
	// test for a comma or the closing brace fails. A trailing comma is rejected because String
	// then finds no key.
	template<class Fn> bool Object(Fn member)
	{
		if(!Char('{'))
			return false;
		if(Char('}'))
			return true;
		do
		{
			std::string key;
			if(!String(&key) || !Char(':') || !member(key))
				return false;
		} while(Char(','));
		return Char('}');
	}
	template<class Fn> bool Array(Fn item)
	{
		if(!Char('['))
			return false;
		if(Char(']'))
			return true;
		do
		{
			if(!item())
				return false;
		} while(Char(','));
		return Char(']');
	}
	// Steps over a value of unknown meaning, recursing through nested objects and arrays. What is
	// neither of these nor a string must be an integer, so true or null fails the parse.
	bool Skip()
	{
		Space();
		if(*p == '"')
		{
			std::string s;
			return String(&s);
		}
		if(*p == '{')
			return Object([&](const std::string&) { return Skip(); });
		if(*p == '[')
			return Array([&] { return Skip(); });
		int n;
		return Number(&n);
	}
	bool State(eState* s)
	{
		// Built once and shared by the calls; each key maps to the member that receives its
		// number.
		static const std::map<std::string, int eState::*> fields = {{"a", &eState::a}, {"f", &eState::f},
			{"b", &eState::b}, {"c", &eState::c}, {"d", &eState::d}, {"e", &eState::e}, {"h", &eState::h},
			{"l", &eState::l}, {"i", &eState::i}, {"r", &eState::r}, {"pc", &eState::pc}, {"sp", &eState::sp},
			{"ix", &eState::ix}, {"iy", &eState::iy}, {"af_", &eState::af_}, {"bc_", &eState::bc_},
			{"de_", &eState::de_}, {"hl_", &eState::hl_}, {"wz", &eState::wz}, {"im", &eState::im},
			{"iff1", &eState::iff1}, {"iff2", &eState::iff2}};
		return Object([&](const std::string& key) {
			if(key == "ram")
				return Array([&] {
					int address, value;
					if(!Char('[') || !Number(&address) || !Char(',') || !Number(&value) || !Char(']'))
						return false;
					s->ram.emplace_back(address, value);
					return true;
				});
			const auto field = fields.find(key);
			if(field == fields.end())
				return Skip();
			return Number(&(s->*field->second));
		});
	}
	bool Ports(std::vector<ePort>* ports)
	{
		return Array([&] {
			ePort port;
			std::string kind;
			if(!Char('[') || !Number(&port.port) || !Char(',') || !Number(&port.value) || !Char(',') ||
				!String(&kind) || !Char(']'))
				return false;
			port.read = kind == "r";
			ports->push_back(port);
			return true;
		});
	}

	// Read position in the caller's buffer, which is not owned and must outlive the parser.
	const char* p;
};

// The categories where this processor's documented rule replaces the chip's result.
enum eCategory
{
	CAT_HALT,
	CAT_SCF_CCF_Q,
	CAT_BLOCK_IO_FLAGS,
	CAT_BLOCK_REPEAT_FLAGS,
	CAT_MEMPTR_UNCHANGED,
	CAT_MEMPTR_LOW_BYTE,
	CAT_BLOCK_IO_MEMPTR,
	CAT_IM_4E_6E,
	CAT_COUNT
};
// Indexed by eCategory, so the texts must stay in the order of the enum.
const char* const category_names[CAT_COUNT] = {
	"HALT runs to the frame end (cycles, R)",
	"SCF/CCF bits 5 and 3 without the Q register",
	"block I/O undocumented flags",
	"repeating LDxR/CPxR bits 5 and 3",
	"memptr left unchanged where the chip changes it",
	"LD (BC)/(DE),A memptr low byte kept",
	"repeating block I/O memptr from BC, not PC",
	"ED 4E/6E select IM 1",
};

struct eOpcode
{
	int prefix; // 0, 0xCB, 0xDD, 0xED, 0xFD; 0xDDCB / 0xFDCB for the indexed bit group
	int op;
};
eOpcode Decode(const std::vector<std::pair<int, int>>& ram, int pc)
{
	// Addresses wrap at 64K: with pc at FFFF the second byte is taken from 0000.
	auto at = [&](int address) {
		for(const auto& cell : ram)
			if(cell.first == (address & 0xFFFF))
				return cell.second;
		return 0;
	};
	const int first = at(pc);
	if(first == 0xCB || first == 0xED)
		return {first, at(pc + 1)};
	if(first == 0xDD || first == 0xFD)
	{
		const int second = at(pc + 1);
		// The bytes run DD CB d op, with the displacement before the opcode, so the opcode is at
		// pc + 3. The prefix becomes DD << 8 | CB = DDCB.
		if(second == 0xCB)
			return {first << 8 | 0xCB, at(pc + 3)};
		return {first, second};
	}
	return {0, first};
}

// Where the processor defines memptr (the rest leave it unchanged).
bool MemptrDefined(const eOpcode& o)
{
	const int op = o.op;
	if(o.prefix == 0xDDCB || o.prefix == 0xFDCB)
		return true;
	if(o.prefix == 0xCB)
		return false;
	// In 40-7F these are the port, 16-bit arithmetic, LD (nn) and RETN/RETI columns plus RRD (67)
	// and RLD (6F); from A0 on, the block instructions.
	if(o.prefix == 0xED)
		return (op >= 0x40 && op <= 0x7F && ((op & 7) <= 3 || (op & 7) == 5 || op == 0x67 || op == 0x6F)) ||
			(op >= 0xA0 && (op & 7) <= 3);
	if((o.prefix == 0xDD || o.prefix == 0xFD) && (op == 0x09 || op == 0x19 || op == 0x29 || op == 0x39 ||
		op == 0x22 || op == 0x2A || op == 0xE3))
		return true;
	switch(op)
	{
	case 0x02: case 0x12: case 0x0A: case 0x1A: case 0x22: case 0x2A: case 0x32: case 0x3A:
	case 0x10: case 0x18: case 0x20: case 0x28: case 0x30: case 0x38: case 0xC3: case 0xC9:
	case 0xCD: case 0xD3: case 0xDB:
		return true;
	case 0x09: case 0x19: case 0x29: case 0x39: case 0xE3:
		return o.prefix == 0;
	}
	// RET cc, JP cc, CALL cc and RST by their bit fields: C4 gives x = 3 and z = 4, which is CALL
	// NZ. Plain RET, JP and CALL have other z values and are listed in the switch.
	const int x = op >> 6, z = op & 7;
	return x == 3 && (z == 0 || z == 2 || z == 4 || z == 7);
}

// One rig serves a whole file of vectors. Between runs its memory must be all zero, since Load
// writes only the cells a vector lists; Run restores that state before it returns.
class eSstRig
{
public:
	static constexpr int START = 1000;
	static constexpr int FRAME = 100000;

	eSstRig() { rig.Fill(0); }

	// Runs one vector; returns an empty string when it matches, else what differs.
	std::string Run(const eVector& v, int counts[CAT_COUNT])
	{
		Load(v.initial);
		std::vector<byte> answers;
		// Only the reads are handed to the probe, as the values the instruction is to receive. The
		// writes are checked afterwards in Compare.
		for(const ePort& p : v.ports)
			if(p.read)
				answers.push_back(byte(p.value));
		probe->Start(answers);
		devices.FrameUpdate(); // the beam back at the frame start
		cpu->Step();
		std::string diff;
		const eOpcode o = Decode(v.initial.ram, v.initial.pc);
		// A copy, so that ApplyRules can change the expected result while Compare still has the
		// vector's own states to look at.
		eState want = v.final;
		int want_cycles = v.cycles;
		ApplyRules(v, o, &want, &want_cycles, counts);
		Compare(want, want_cycles, o, v, &diff, counts);
		// Compare has to read memory before this. With the listed cells cleared, a byte that is
		// still nonzero was written to an address the vector does not name.
		for(const auto& cell : v.initial.ram)
			memory.WriteByte(word(cell.first), 0);
		for(const auto& cell : v.final.ram)
			memory.WriteByte(word(cell.first), 0);
		if(!AllZero())
		{
			diff += " stray memory write;";
			// Clears the stray byte so that the vectors after this one do not report it again.
			rig.Fill(0);
		}
		return diff;
	}

private:
	void Load(const eState& s)
	{
		cpu->a = byte(s.a);
		cpu->f = byte(s.f);
		cpu->b = byte(s.b);
		cpu->c = byte(s.c);
		cpu->d = byte(s.d);
		cpu->e = byte(s.e);
		cpu->h = byte(s.h);
		cpu->l = byte(s.l);
		cpu->i = byte(s.i);
		// Goes through the setter because the processor keeps the running low seven bits of R
		// apart from bit 7.
		cpu->SetR(byte(s.r));
		cpu->pc = word(s.pc);
		cpu->sp = word(s.sp);
		cpu->ix = word(s.ix);
		cpu->iy = word(s.iy);
		cpu->alt_af = word(s.af_);
		cpu->alt_bc = word(s.bc_);
		cpu->alt_de = word(s.de_);
		cpu->alt_hl = word(s.hl_);
		cpu->memptr = word(s.wz);
		cpu->im = s.im;
		cpu->iff1 = byte(s.iff1);
		cpu->iff2 = byte(s.iff2);
		// A HALT vector leaves this set, and the next vector must start with the processor
		// running.
		cpu->halted = 0;
		cpu->t = START;
		// Far from START, so the instruction is not taken for one that directly follows an EI.
		cpu->ei_at = -100;
		for(const auto& cell : s.ram)
			memory.WriteByte(word(cell.first), byte(cell.second));
	}

	// Replaces the chip's result by this processor's rule where they deliberately differ.
	void ApplyRules(const eVector& v, const eOpcode& o, eState* want, int* cycles, int counts[CAT_COUNT])
	{
		const eState& s = v.initial;
		const int op = o.op;
		if(op == 0x76 && (o.prefix == 0 || o.prefix == 0xDD || o.prefix == 0xFD))
		{
			const int fetched = o.prefix ? 8 : 4;
			// Counts the idle M1 cycles of 4 T-states needed to reach the frame end. Unprefixed:
			// (99999 - 1004) / 4 + 1 = 24749, so the instruction takes 4 + 4 * 24749 = 99000
			// T-states and ends exactly at 100000.
			const int n = (FRAME - 1 - (START + fetched)) / 4 + 1;
			*cycles = fetched + 4 * n;
			// Each opcode fetch and each idle cycle advances the low seven bits of R, while bit 7
			// is kept. From R = 80 without a prefix, 1 + 24749 steps leave 46 in the low bits,
			// giving AE.
			want->r = (s.r & 0x80) | ((s.r + fetched / 4 + n) & 0x7F);
			++counts[CAT_HALT];
			return;
		}
		if((op == 0x37 || op == 0x3F) && (o.prefix == 0 || o.prefix == 0xDD || o.prefix == 0xFD))
		{
			// Keeps S, Z, P/V, C and the old bits 5 and 3, adds bits 5 and 3 of A, and clears H
			// and N.
			int f = (s.f & 0xED) | (s.a & 0x28);
			// CCF copies the old carry to H before inverting it: with A = 0 and F = 01, F becomes
			// 11 and then 10.
			f = op == 0x37 ? f | 0x01 : (f | (s.f & 1) << 4) ^ 0x01;
			Expect(want, f, CAT_SCF_CCF_Q, counts);
			return;
		}
		if(o.prefix == 0xED && (op == 0x4E || op == 0x6E))
		{
			if(want->im != 1)
			{
				want->im = 1;
				++counts[CAT_IM_4E_6E];
			}
			return;
		}
		if(o.prefix != 0xED || op < 0xA0 || (op & 7) > 3)
			return;
		const bool repeat = op >= 0xB0;
		const int dir = (op & 8) ? -1 : 1;
		const int bc = s.b << 8 | s.c;
		// BC = 0 wraps to FFFF, so it counts as a repeating pass and not as the last one.
		const int new_bc = (bc - 1) & 0xFFFF;
		switch(op & 3)
		{
		case 0: // LDI/LDD/LDIR/LDDR
			if(repeat && new_bc)
			{
				// Bit 3 of the copied byte plus A goes to flag bit 3, and bit 1 to flag bit 5.
				// With A = 01 and byte 09 the sum is 0A, which gives 28, and P/V makes it 2C. The
				// last pass keeps the vector's flags.
				const int n = (ValueAt(s, s.h << 8 | s.l) + s.a) & 0xFF;
				Expect(want, (s.f & 0xC1) | (n & 0x08) | ((n << 4) & 0x20) | 0x04, CAT_BLOCK_REPEAT_FLAGS, counts);
			}
			break;
		case 1: // CPI/CPD/CPIR/CPDR
		{
			// The table has no carry, so the old one is added, and P/V is set because BC is not
			// zero. For A = 10, byte 01 and carry set, 3A becomes 3F.
			const int v8 = ValueAt(s, s.h << 8 | s.l);
			if(repeat && new_bc && v8 != s.a)
				Expect(want, xZ80::cpf8b[s.a * 256 + v8] | (s.f & 1) | 0x04, CAT_BLOCK_REPEAT_FLAGS, counts);
			break;
		}
		case 2: // INI/IND/INIR/INDR
		case 3: // OUTI/OUTD/OTIR/OTDR
		{
			// DEC B's flags with the old carry; repeating forms: P/V = (B != 0); the
			// output forms take the carry from the wrap of L.
			const int nb = (s.b - 1) & 0xFF;
			int f = xZ80::decf[s.b] | (s.f & 1);
			if(repeat)
				f = (f & ~0x04) | (nb ? 0x04 : 0);
			if((op & 3) == 3)
			{
				// Counting up, the carry is set when L goes from FF to 00; counting down, when it
				// goes from 00 to FF.
				const int new_l = (s.l + dir) & 0xFF;
				f = (f & ~1) | ((dir > 0 ? new_l == 0x00 : new_l == 0xFF) ? 1 : 0);
			}
			Expect(want, f, CAT_BLOCK_IO_FLAGS, counts);
			// Repeating: memptr from BC as the input forms read it, after B for the output ones.
			const int port = (op & 3) == 3 ? (nb << 8 | s.c) : bc;
			// With BC = 02FE, INIR expects 02FF, while OTIR starts from the decremented B and
			// expects 01FF. The last pass and the single forms keep the vector's value.
			if(repeat && nb)
				ExpectMemptr(want, (port + dir) & 0xFFFF, counts);
			break;
		}
		}
	}
	// Looks in the state before the instruction, because a block copy may overwrite its own source
	// byte.
	static int ValueAt(const eState& s, int address)
	{
		for(const auto& cell : s.ram)
			if(cell.first == address)
				return cell.second;
		return 0;
	}
	static void ExpectMemptr(eState* want, int wz, int counts[CAT_COUNT])
	{
		if(want->wz != wz)
		{
			want->wz = wz;
			++counts[CAT_BLOCK_IO_MEMPTR];
		}
	}
	// Counts only the vectors whose result really changes, so the printed totals show true
	// differences and not how often a rule was consulted.
	static void Expect(eState* want, int f, eCategory category, int counts[CAT_COUNT])
	{
		if(want->f != f)
		{
			want->f = f;
			++counts[category];
		}
	}

	// Collects the differences instead of stopping at the first, so one failure message shows the
	// whole mismatch.
	void Compare(const eState& w, int cycles, const eOpcode& o, const eVector& v, std::string* diff,
		int counts[CAT_COUNT])
	{
		auto check = [&](const char* what, int got, int want) {
			if(got != want)
				*diff += std::string(" ") + what + " " + std::to_string(got) + " want " + std::to_string(want) + ";";
		};
		check("a", cpu->a, w.a);
		check("f", cpu->f, w.f);
		check("b", cpu->b, w.b);
		check("c", cpu->c, w.c);
		check("d", cpu->d, w.d);
		check("e", cpu->e, w.e);
		check("h", cpu->h, w.h);
		check("l", cpu->l, w.l);
		check("i", cpu->i, w.i);
		check("r", cpu->R(), w.r);
		check("pc", cpu->pc, w.pc);
		check("sp", cpu->sp, w.sp);
		check("ix", cpu->ix, w.ix);
		check("iy", cpu->iy, w.iy);
		check("af'", cpu->alt_af, w.af_);
		check("bc'", cpu->alt_bc, w.bc_);
		check("de'", cpu->alt_de, w.de_);
		check("hl'", cpu->alt_hl, w.hl_);
		check("im", cpu->im, w.im);
		check("iff1", cpu->iff1, w.iff1);
		check("iff2", cpu->iff2, w.iff2);
		check("cycles", cpu->t - START, cycles);
		// A different memptr is accepted in two cases: LD (BC)/(DE),A with the right high byte and
		// the old low byte, and an instruction outside MemptrDefined that left it alone. For
		// example, from 1234 with 5611 in the vector, 5634 passes for LD (BC),A.
		if(cpu->memptr != w.wz)
		{
			const bool ld_a_indirect = (o.prefix == 0 || o.prefix == 0xDD || o.prefix == 0xFD) && (o.op == 0x02 || o.op == 0x12);
			if(ld_a_indirect && (cpu->memptr >> 8) == (w.wz >> 8) && (cpu->memptr & 0xFF) == (v.initial.wz & 0xFF))
				++counts[CAT_MEMPTR_LOW_BYTE];
			else if(!MemptrDefined(o) && cpu->memptr == v.initial.wz)
				++counts[CAT_MEMPTR_UNCHANGED];
			else
				check("wz", cpu->memptr, w.wz);
		}
		for(const auto& cell : w.ram)
		{
			const int got = memory.ReadByte(word(cell.first));
			if(got != cell.second)
				*diff += " mem[" + std::to_string(cell.first) + "] " + std::to_string(got) + " want " +
					std::to_string(cell.second) + ";";
		}
		std::vector<ePort> want_writes;
		for(const ePort& p : v.ports)
			if(!p.read)
				want_writes.push_back(p);
		const auto writes = probe->Writes();
		check("port writes", int(writes.size()), int(want_writes.size()));
		// Bounded by the shorter list; missing or extra accesses have already been reported by the
		// count check.
		for(size_t n = 0; n < want_writes.size() && n < writes.size(); ++n)
		{
			check("out port", writes[n].port, want_writes[n].port);
			check("out value", writes[n].value, want_writes[n].value);
		}
		// Only the port numbers are compared, since the values came from the vector itself.
		std::vector<int> want_reads;
		for(const ePort& p : v.ports)
			if(p.read)
				want_reads.push_back(p.port);
		const auto reads = probe->Reads();
		check("port reads", int(reads.size()), int(want_reads.size()));
		for(size_t n = 0; n < want_reads.size() && n < reads.size(); ++n)
			check("in port", reads[n].port, want_reads[n]);
	}

	bool AllZero()
	{
		static const byte zero[eMemory::PAGE_SIZE] = {};
		for(int slot = 0; slot < eMemory::SLOT_COUNT; ++slot)
			if(std::memcmp(memory.Map().read[slot], zero, sizeof(zero)))
				return false;
		return true;
	}

	// The order of these members matters: the rig is built from the probe, and the references
	// below are taken from the rig.
	xTest::ePortProbe* probe = new xTest::ePortProbe;
	xTest::eProcessorRig rig{probe, FRAME};
	eMemory& memory = rig.memory;
	eDevices& devices = rig.devices;
	xZ80::eZ80* cpu = rig.cpu;
};

class SstFile : public testing::TestWithParam<const char*>
{
};

TEST_P(SstFile, AllVectorsMatch)
{
	const std::string name = std::string(GetParam()) + ".jsonl.gz";
	const std::string path = xTest::SuiteFile("ZORVEXA_SST_DIR", "z80/sst", name);
	// Missing vectors skip the test instead of failing it, so the suite can run without the data
	// folder.
	if(path.empty())
		GTEST_SKIP() << name << " not found under " << xTest::TestDataDir() << "/z80/sst (set ZORVEXA_SST_DIR)";
	gzFile file = gzopen(path.c_str(), "rb");
	if(!file)
		GTEST_SKIP() << path << " cannot be read";
	eSstRig rig;
	int counts[CAT_COUNT] = {};
	int total = 0, passed = 0, reported = 0;
	// A line longer than this buffer arrives in pieces, and its first piece is reported as an
	// unreadable vector.
	std::vector<char> line(1 << 16);
	while(gzgets(file, line.data(), int(line.size())))
	{
		if(!line[0] || line[0] == '\n')
			continue;
		eVector v;
		// Ends the file at the first bad line; the totals below then cover only the vectors before
		// it.
		if(!eJsonLine(line.data()).Parse(&v))
		{
			ADD_FAILURE() << "unreadable vector after " << total << " in " << path;
			break;
		}
		++total;
		const std::string diff = rig.Run(v, counts);
		if(diff.empty())
			++passed;
		else if(++reported <= 30)
			ADD_FAILURE() << v.name << ":" << diff;
	}
	gzclose(file);
	std::printf("%s: %d of %d vectors pass\n", GetParam(), passed, total);
	for(int k = 0; k < CAT_COUNT; ++k)
		if(counts[k])
			std::printf("  expected difference, %s: %d\n", category_names[k], counts[k]);
	// Without this, an empty file would pass with 0 of 0.
	EXPECT_GT(total, 0);
	// Still fails for mismatches beyond the 30 that are printed one by one.
	EXPECT_EQ(passed, total);
}

// Each value is both the file's base name and the test's name: "ddcb" reads ddcb.jsonl.gz.
INSTANTIATE_TEST_SUITE_P(Z80, SstFile, testing::Values("base", "cb", "dd", "ddcb", "ed", "fd", "fdcb"),
	[](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
} // namespace
