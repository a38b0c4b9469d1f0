// RZX input recordings: a run of a program that reads the keyboard and the joystick, in and
// out of its interrupt, recorded here as the machine's port reads frame by frame, written
// as an RZX file and played back on a machine with no keys pressed, which must pass
// through the same states; recordings that go out of step, and damaged files, refused with
// their reasons.

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Report.h"
#include "machine/KeyboardMatrix.h"
#include "platform/FileType.h"
#include "snapshot/RzxFile.h"
#include "snapshot/RzxReplay.h"
#include "snapshot/Snapshot.h"
#include "snapshot/SzxFile.h"
#include "tests/snapshot/SnapshotKit.h"

using namespace xTest;
using xSnapshot::eRzx;
using xSnapshot::eRzxFrame;

namespace
{
// Every port read as the machine answered it, in frames that end where the processor
// accepts an interrupt, with their fetch counts: what a recorder of the format keeps.
class eRecorder final : public eDevice
{
public:
	explicit eRecorder(xZ80::eZ80* cpu) : cpu(cpu), start(cpu->Fetches()), ints(cpu->accepted_ints) {}
	dword PortAccess() const override { return PORT_READ; }
	bool DecodeRead(word) const override { return true; }
	void PortRead(word, byte* value, int) override
	{
		Close();
		values.push_back(*value);
	}
	void FrameEnd(dword) override { Close(); }
	// Ends a frame here, with the interrupts taken so far (a run that places them itself).
	void EndFrameNow()
	{
		ints = cpu->accepted_ints;
		EndFrameAt(cpu->Fetches());
	}
	eRzx rzx;

private:
	void Close()
	{
		if(ints == cpu->accepted_ints)
			return;
		ints = cpu->accepted_ints;
		EndFrameAt(cpu->int_fetches);
	}
	void EndFrameAt(dword fetches)
	{
		eRzxFrame f;
		f.fetches = word(fetches - start);
		f.reads = word(values.size() - first);
		f.first = dword(rzx.values.size());
		rzx.values.insert(rzx.values.end(), values.begin() + first, values.end());
		rzx.frames.push_back(f);
		first = values.size();
		start = fetches;
	}
	xZ80::eZ80* cpu;
	dword start, ints;
	std::vector<byte> values;
	size_t first = 0;
};

// The program: IM 2 with I = FE, the vector at FEFF pointing to FDFD, whose handler reads
// port FE and keeps the value at 9000. The main loop reads the keyboard's half rows
// (IN A,(C)) and the joystick (IN A,(1F)) into a buffer from A000 and waits a number of
// steps that depends on the value read, so a wrong value shows in memory and in time.
const byte MAIN[] = {
	0x21, 0x00, 0xA0,       // 8000 LD HL,A000
	0x01, 0xFE, 0x7F,       // 8003 LD BC,7FFE
	0xED, 0x78,             // 8006 IN A,(C)
	0x77, 0x23,             // 8008 LD (HL),A : INC HL
	0xDB, 0x1F,             // 800A IN A,(1F)
	0x77, 0x23,             // 800C LD (HL),A : INC HL
	0xE6, 0x1F, 0x3C,       // 800E AND 1F : INC A
	0x57,                   // 8011 LD D,A
	0x15, 0x20, 0xFD,       // 8012 DEC D : JR NZ,8012
	0xCB, 0x08,             // 8015 RRC B: the next half row
	0x7C, 0xFE, 0xE0,       // 8017 LD A,H : CP E0
	0x38, 0xEA,             // 801A JR C,8006
	0x18, 0xE2,             // 801C JR 8000
};
const byte HANDLER[] = {
	0xF5, 0xDB, 0xFE,       // FDFD PUSH AF : IN A,(FE)
	0x32, 0x00, 0x90,       // FE00 LD (9000),A
	0xF1, 0xFB, 0xC9,       // POP AF : EI : RET
};

// A 48K machine running the program, stored as an SZX file and loaded back so that the
// recording starts from exactly what the file holds.
std::vector<byte> ProgramSnapshot()
{
	eVazeze m;
	m.Mode48k(true);
	m.Reset();
	byte* ram = m.Memory()->PagePtr(RAM_0 + 2); // 8000-BFFF
	std::memcpy(ram, MAIN, sizeof(MAIN));
	byte* top = m.Memory()->PagePtr(RAM_0 + 0); // C000-FFFF
	std::memcpy(top + 0x3DFD, HANDLER, sizeof(HANDLER));
	top[0x3EFF] = top[0x3F00] = 0xFD; // the vector at FEFF
	xZ80::eZ80& c = *m.CPU();
	c.pc = 0x8000, c.sp = 0xFD00, c.i = 0xFE, c.im = 2, c.iff1 = c.iff2 = 1;
	xSnapshot::eSzx szx;
	eLoadError why;
	EXPECT_TRUE(xSnapshot::CaptureSzx(&m, &szx, &why)) << why.c_str();
	return xSnapshot::WriteSzx(szx);
}

std::unique_ptr<eVazeze> MachineFrom(const std::vector<byte>& szx)
{
	auto m = std::make_unique<eVazeze>();
	m->Mode48k(true);
	eLoadError why;
	EXPECT_TRUE(xSnapshot::Load(m.get(), "szx", szx.data(), szx.size(), &why)) << why.c_str();
	return m;
}

// Puts a recorder of the port reads on the machine, where a replay sits.
eRecorder* AddRecorder(eVazeze& m)
{
	eRecorder* recorder = new eRecorder(m.CPU());
	EXPECT_TRUE(m.Devices()._Add(DEVICE_REPLAY, recorder));
	m.Devices().Init();
	return recorder;
}

// A recorded run: keys and the joystick change as it goes. `moments` holds the machine
// after each frame.
struct eRun
{
	eRzx rzx;
	std::vector<eMoment> moments;
};
eRun Record(int frames)
{
	const std::vector<byte> szx = ProgramSnapshot();
	auto m = MachineFrom(szx);
	eRecorder* recorder = AddRecorder(*m);
	eKeyboard* keys = m->Device<eKeyboard>(DEVICE_KEYBOARD);
	eRun run;
	for(int f = 0; f < frames; ++f)
	{
		keys->OnKey("QAZ1P"[f % 5], (f / 3) % 2 == 0, f % 7 == 0, false, false);
		m->Update();
		run.moments.push_back(eMoment::Of(*m));
	}
	run.rzx = recorder->rzx;
	run.rzx.snapshot_type = "szx";
	run.rzx.snapshot = szx;
	return run;
}

xSnapshot::eRzxReplay* Play(eVazeze& m, const std::vector<byte>& file, eLoadError* why)
{
	if(!xSnapshot::PlayRzx(&m, file.data(), file.size(), why))
		return nullptr;
	return xSnapshot::ReplayOf(&m);
}

TEST(Rzx, RecordedRunPlaysBackFrameByFrame)
{
	const eRun run = Record(40);
	ASSERT_GE(run.rzx.frames.size(), 38u);
	ASSERT_GT(run.rzx.values.size(), 1000u);
	const std::vector<byte> file = xSnapshot::WriteRzx(run.rzx);
	eVazeze m;
	m.Mode48k(true);
	eLoadError why;
	xSnapshot::eRzxReplay* replay = Play(m, file, &why);
	ASSERT_TRUE(replay) << why.c_str();
	// The snapshot was taken as a frame began: each machine frame's interrupt closes a
	// recorded frame, and the reads after it belong to the next, so the last recorded frame
	// ends at the interrupt of the machine's last frame, where the replay ends.
	const size_t frames = run.rzx.frames.size();
	ASSERT_EQ(frames, run.moments.size());
	for(size_t f = 0; f + 1 < frames; ++f)
	{
		ASSERT_TRUE(replay->Playing()) << "frame " << f;
		m.Update();
		ASSERT_TRUE(Equals(m, run.moments[f])) << "after frame " << f;
	}
	m.Update();
	EXPECT_FALSE(replay->Playing());
	EXPECT_EQ(replay->Frame(), frames);
	EXPECT_TRUE(replay->OutOfStep().empty()) << replay->OutOfStep();
	EXPECT_STREQ(LastReport().text, "recording ended");
	EXPECT_FALSE(LastReport().error);
	// The user plays on: the interrupt's read reaches the machine's own keyboard, no key down.
	m.Update();
	EXPECT_EQ(m.Memory()->PagePtr(RAM_0 + 2)[0x1000] & 0x1F, 0x1F);
}

// The program run directly, one instruction at a time, with its interrupts placed at the
// ends of frames of the given fetch counts, as a machine of other timing has them; keys
// change as each frame begins. `at` holds the machine at each of `checkpoints` (fetches
// from the start, ascending), taken before an interrupt that comes there.
struct eDirectRun
{
	eRzx rzx;
	std::vector<eMachinePicture> at;
};
eDirectRun RunDirect(const std::vector<word>& lengths, const std::vector<dword>& checkpoints)
{
	const std::vector<byte> szx = ProgramSnapshot();
	auto m = MachineFrom(szx);
	eRecorder* recorder = AddRecorder(*m);
	eKeyboard* keys = m->Device<eKeyboard>(DEVICE_KEYBOARD);
	xZ80::eZ80& c = *m->CPU();
	const dword start = c.Fetches();
	dword frame_end = start;
	size_t check = 0;
	eDirectRun run;
	for(size_t f = 0; f < lengths.size(); ++f)
	{
		keys->OnKey("QAZ1P"[f % 5], f % 2 == 0, f % 3 == 0, false, false);
		frame_end += lengths[f];
		for(;;)
		{
			if(check < checkpoints.size() && c.Fetches() - start == checkpoints[check])
			{
				run.at.push_back(eMachinePicture::Of(*m));
				++check;
			}
			if(c.Fetches() - frame_end < 0x80000000u) // reached (the program runs no prefix chains past it)
				break;
			c.Step();
		}
		EXPECT_EQ(c.Fetches(), frame_end) << "frame " << f << " ends inside an instruction";
		EXPECT_TRUE(c.AcceptInterrupt()) << "frame " << f;
		recorder->EndFrameNow();
	}
	run.rzx = recorder->rzx;
	run.rzx.snapshot_type = "szx";
	run.rzx.snapshot = szx;
	return run;
}

// A recording whose frames are a little shorter and longer than this machine's plays in
// step: its interrupts come where it had them, never the machine's own, and the machine
// passes through the states of the direct run at each of its frame ends.
TEST(Rzx, FramesOfOtherLengthsPlayInStep)
{
	const int own = Record(3).rzx.frames[1].fetches; // this machine's frame, in fetches
	std::vector<word> lengths;
	for(int by : {-700, 900, -2500, 3000, 0, 150, -40, 1800, -1200, 60, 4000, -3000})
		lengths.push_back(word(own + by));
	const eDirectRun direct = RunDirect(lengths, {});
	ASSERT_EQ(direct.rzx.frames.size(), lengths.size());
	ASSERT_GT(direct.rzx.values.size(), 1000u);

	eVazeze m;
	m.Mode48k(true);
	eLoadError why;
	xSnapshot::eRzxReplay* replay = Play(m, xSnapshot::WriteRzx(direct.rzx), &why);
	ASSERT_TRUE(replay) << why.c_str();
	const dword start = m.CPU()->Fetches(), ints = m.CPU()->accepted_ints;
	std::vector<dword> checkpoints;
	std::vector<eMachinePicture> played;
	for(int f = 0; f < 100 && replay->Playing(); ++f)
	{
		m.Update();
		if(!replay->Playing())
			break; // the machine ran on past the recording's end with its own frame
		checkpoints.push_back(m.CPU()->Fetches() - start);
		played.push_back(eMachinePicture::Of(m));
	}
	EXPECT_EQ(replay->Frame(), lengths.size());
	EXPECT_TRUE(replay->OutOfStep().empty()) << replay->OutOfStep();
	EXPECT_STREQ(LastReport().text, "recording ended");
	EXPECT_EQ(m.CPU()->accepted_ints - ints, lengths.size()) << "the recording's interrupts, and no other";
	ASSERT_GE(checkpoints.size(), lengths.size() - 1);

	const eDirectRun again = RunDirect(lengths, checkpoints);
	ASSERT_EQ(again.at.size(), played.size());
	for(size_t f = 0; f < played.size(); ++f)
	{
		SCOPED_TRACE("machine frame " + std::to_string(f));
		EXPECT_EQ(played[f].regs, again.at[f].regs);
		EXPECT_TRUE(played[f] == again.at[f]);
	}
}

// Without the replay the same machine, no keys pressed, leaves the recorded run: the
// comparison above sees the input.
TEST(Rzx, WithoutTheRecordingTheRunDiffers)
{
	const eRun run = Record(20);
	auto m = MachineFrom(run.rzx.snapshot);
	bool differs = false;
	for(const eMoment& want : run.moments)
	{
		m->Update();
		differs = differs || !Equals(*m, want);
	}
	EXPECT_TRUE(differs);
}

// One value more or less at the end of frame `f`'s values.
void Resize(eRzx& r, size_t f, int by)
{
	eRzxFrame& frame = r.frames[f];
	const auto end = r.values.begin() + frame.first + frame.reads;
	if(by > 0)
		r.values.insert(end, 0x5A);
	else
		r.values.erase(end - 1);
	frame.reads = word(frame.reads + by);
	for(size_t later = f + 1; later < r.frames.size(); ++later)
		r.frames[later].first = dword(r.frames[later].first + by);
}

// Recordings that go out of step stop with the reason; the machine runs on.
TEST(Rzx, OutOfStepStopsWithTheReason)
{
	struct eCase
	{
		const char* name;
		void (*damage)(eRzx&);
		const char* reason;
	};
	const eCase cases[] = {
		{"a value missing", [](eRzx& r) { Resize(r, 3, -1); }, "more than its"},
		{"a value too many", [](eRzx& r) { Resize(r, 3, +1); }, "port reads left"},
		// The interrupt comes where the count says: a frame too long runs into reads it
		// does not have, one too short ends before its last reads.
		{"a frame too long", [](eRzx& r) { r.frames[3].fetches = word(r.frames[3].fetches + 2000); }, "more than its"},
		{"a frame too short", [](eRzx& r) { r.frames[3].fetches = word(r.frames[3].fetches - 2000); }, "port reads left"},
	};
	const eRun run = Record(12);
	for(const eCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		eRzx rzx = run.rzx;
		c.damage(rzx);
		eVazeze m;
		m.Mode48k(true);
		eLoadError why;
		xSnapshot::eRzxReplay* replay = Play(m, xSnapshot::WriteRzx(rzx), &why);
		ASSERT_TRUE(replay) << why.c_str();
		for(int f = 0; f < 10; ++f)
			m.Update();
		EXPECT_FALSE(replay->Playing());
		EXPECT_NE(replay->OutOfStep().find("frame 4"), std::string::npos) << replay->OutOfStep();
		EXPECT_NE(replay->OutOfStep().find(c.reason), std::string::npos) << replay->OutOfStep();
		EXPECT_TRUE(LastReport().error);
		EXPECT_EQ(replay->OutOfStep(), LastReport().text);
		EXPECT_FALSE(replay->DecodeRead(0x00FE)) << "the port tables no longer reach the player";
	}
}

// A reset stops the replay; the port tables no longer reach the player.
TEST(Rzx, ResetStopsTheReplay)
{
	const eRun run = Record(5);
	eVazeze m;
	m.Mode48k(true);
	eLoadError why;
	xSnapshot::eRzxReplay* replay = Play(m, xSnapshot::WriteRzx(run.rzx), &why);
	ASSERT_TRUE(replay) << why.c_str();
	m.Update();
	m.Reset();
	EXPECT_FALSE(replay->Playing());
	EXPECT_FALSE(replay->DecodeRead(0x00FE));
}

// --- files of other writers and damaged ones ---

void PutDword(std::vector<byte>& v, dword x)
{
	for(int i = 0; i < 4; ++i)
		v.push_back(byte(x >> 8 * i));
}
void Block(std::vector<byte>& out, byte id, const std::vector<byte>& body)
{
	out.push_back(id);
	PutDword(out, dword(body.size() + 5));
	out.insert(out.end(), body.begin(), body.end());
}
std::vector<byte> SnapshotBlock(const char* type, const std::vector<byte>& image, dword flags = 0)
{
	std::vector<byte> b;
	PutDword(b, flags);
	for(int i = 0; i < 4; ++i)
		b.push_back(byte(i < int(std::strlen(type)) ? type[i] : 0));
	PutDword(b, dword(image.size()));
	b.insert(b.end(), image.begin(), image.end());
	return b;
}
// An input block of raw frames `data` claiming `count` frames.
std::vector<byte> InputBlock(dword count, const std::vector<byte>& data, dword flags = 0)
{
	std::vector<byte> b;
	PutDword(b, count);
	b.push_back(0);
	PutDword(b, 0);
	PutDword(b, flags);
	b.insert(b.end(), data.begin(), data.end());
	return b;
}
constexpr size_t FIRST_LENGTH_HIGH = 10 + 1 + 3; // the top byte of the first block's length
std::vector<byte> Header(byte minor = 12)
{
	return {'R', 'Z', 'X', '!', 0, minor, 0, 0, 0, 0};
}
std::vector<byte> Sna48()
{
	std::vector<byte> sna(27 + 49152, 0);
	sna[23] = 0x00, sna[24] = 0x80; // SP 8000 holds the PC
	return sna;
}

// A 0.12 file in the form other writers use: upper-case type, raw frames, a repeated frame,
// a security block, a block of an unknown id, a second input block.
TEST(Rzx, ReadsOtherWritersFiles)
{
	std::vector<byte> f = Header();
	Block(f, 0x10, std::vector<byte>(24 + 3, 'x'));
	Block(f, 0x20, std::vector<byte>(8, 0));
	Block(f, 0x30, SnapshotBlock("SNA", Sna48()));
	Block(f, 0x77, {1, 2, 3});
	Block(f, 0x80, InputBlock(2, {10, 0, 2, 0, 0xAA, 0xBB, 20, 0, 0xFF, 0xFF}));
	Block(f, 0x80, InputBlock(1, {30, 0, 0xFF, 0xFF}));
	Block(f, 0x30, SnapshotBlock("z80", {1, 2, 3})); // a later recording: not read
	eRzx rzx;
	eLoadError why;
	ASSERT_TRUE(xSnapshot::ParseRzx(f.data(), f.size(), &rzx, &why)) << why.c_str();
	EXPECT_EQ(rzx.creator, std::string(20, 'x'));
	EXPECT_EQ(rzx.snapshot_type, "sna");
	EXPECT_EQ(rzx.snapshot, Sna48());
	ASSERT_EQ(rzx.frames.size(), 3u);
	for(const eRzxFrame& fr : rzx.frames)
	{
		EXPECT_EQ(fr.reads, 2);
		EXPECT_EQ(rzx.Values(fr)[0], 0xAA);
		EXPECT_EQ(rzx.Values(fr)[1], 0xBB);
	}
	EXPECT_EQ(rzx.frames[2].fetches, 30);
}

TEST(Rzx, RefusesDamagedFiles)
{
	std::vector<byte> packed(compressBound(4));
	uLongf n = uLongf(packed.size());
	const byte frame[] = {1, 0, 0, 0};
	compress2(packed.data(), &n, frame, 4, 9);
	packed.resize(n);
	const std::vector<byte> frames = {10, 0, 1, 0, 0xAA};
	struct eCase
	{
		const char* name;
		std::vector<byte> file;
		const char* reason;
	};
	auto with = [](std::initializer_list<std::pair<byte, std::vector<byte>>> blocks, byte minor = 13) {
		std::vector<byte> f = Header(minor);
		for(const auto& b : blocks)
			Block(f, b.first, b.second);
		return f;
	};
	std::vector<eCase> cases = {
		{"no magic", {'R', 'Z', 'Y', '!', 0, 13, 0, 0, 0, 0}, "not an RZX"},
		{"too short", {'R', 'Z', 'X'}, "not an RZX"},
		{"version 1.0", {'R', 'Z', 'X', '!', 1, 0, 0, 0, 0, 0}, "version 1.0"},
		{"no snapshot", with({{0x80, InputBlock(1, frames)}}), "before its snapshot"},
		{"no blocks", Header(), "no snapshot"},
		{"no frames", with({{0x30, SnapshotBlock("sna", Sna48())}}), "no frames"},
		{"external snapshot", with({{0x30, SnapshotBlock("sna", {0, 0, 0, 0, 'a', 0}, 1)}}), "another file"},
		{"snapshot type", with({{0x30, SnapshotBlock("tap", Sna48())}}), "\"tap\""},
		{"short snapshot block", with({{0x30, {0, 0, 0}}}), "cut short"},
		{"damaged compressed snapshot", with({{0x30, SnapshotBlock("sna", {1, 2, 3, 4}, 2)}}), "does not unpack"},
		{"encrypted frames", with({{0x30, SnapshotBlock("sna", Sna48())}, {0x80, InputBlock(1, frames, 1)}}), "encrypted"},
		{"damaged frames", with({{0x30, SnapshotBlock("sna", Sna48())}, {0x80, InputBlock(1, {1, 2, 3}, 2)}}), "damaged"},
		{"compressed frames fewer", with({{0x30, SnapshotBlock("sna", Sna48())}, {0x80, InputBlock(2, packed, 2)}}),
			"ends within frame 1"},
		{"frames cut", with({{0x30, SnapshotBlock("sna", Sna48())}, {0x80, InputBlock(2, frames)}}), "ends within frame 1"},
		{"values cut", with({{0x30, SnapshotBlock("sna", Sna48())}, {0x80, InputBlock(1, {10, 0, 2, 0, 0xAA})}}),
			"port values of frame 0"},
		{"bytes after the frames", with({{0x30, SnapshotBlock("sna", Sna48())}, {0x80, InputBlock(1, {1, 0, 0, 0, 9})}}),
			"1 bytes after"},
		{"first frame repeats", with({{0x30, SnapshotBlock("sna", Sna48())}, {0x80, InputBlock(1, {1, 0, 0xFF, 0xFF})}}),
			"repeats"},
		{"short input block", with({{0x30, SnapshotBlock("sna", Sna48())}, {0x80, {1, 0, 0}}}), "cut short"},
	};
	std::vector<byte> overlong = with({{0x30, SnapshotBlock("sna", Sna48())}});
	overlong[FIRST_LENGTH_HIGH] = 0xFF;
	cases.push_back({"block longer than the file", overlong, "claims"});
	std::vector<byte> cut_header = Header();
	cut_header.insert(cut_header.end(), {0x30, 1});
	cases.push_back({"cut block header", cut_header, "within a block header"});
	for(const eCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		eRzx rzx;
		eLoadError why;
		EXPECT_FALSE(xSnapshot::ParseRzx(c.file.data(), c.file.size(), &rzx, &why));
		EXPECT_NE(why.text.find(c.reason), std::string::npos) << why.text;
	}
}

// A recording whose snapshot is refused leaves the machine as it was.
TEST(Rzx, RefusedSnapshotLeavesTheMachine)
{
	std::vector<byte> f = Header();
	Block(f, 0x30, SnapshotBlock("sna", {1, 2, 3}));
	Block(f, 0x80, InputBlock(1, {1, 0, 0, 0}));
	eVazeze m;
	m.CPU()->pc = 0x1234;
	const eMoment before = eMoment::Of(m);
	eLoadError why;
	EXPECT_FALSE(xSnapshot::PlayRzx(&m, f.data(), f.size(), &why));
	EXPECT_FALSE(why.Empty());
	EXPECT_TRUE(Equals(m, before));
	EXPECT_EQ(xSnapshot::ReplayOf(&m), nullptr);
}

TEST(Rzx, IsAFileType)
{
	xPlatform::eFileType* t = xPlatform::eFileType::FindByName("game.RZX");
	ASSERT_TRUE(t);
	EXPECT_STREQ(t->Extension(), "rzx");
	EXPECT_TRUE(t->CanOpen());
}
} // namespace
