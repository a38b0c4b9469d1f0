// The device table: slots, broadcasts in id order, port lists and precomputed dispatch.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/Devices.h"
#include "machine/KeyboardMatrix.h"
#include "tape/Tape.h"

namespace
{
// A device that claims the ports a predicate gives and logs what reaches it.
class eProbe : public eDevice
{
public:
	using Decoder = bool (*)(word);
	eProbe(std::string name, std::vector<std::string>* log, dword access, Decoder decoder,
		byte and_mask = 0xFF, byte or_mask = 0)
		: name(std::move(name)), log(log), access(access), decoder(decoder), and_mask(and_mask), or_mask(or_mask)
	{
	}
	void Init() override { log->push_back(name + ".Init"); }
	void Reset() override { log->push_back(name + ".Reset"); }
	void FrameStart() override { log->push_back(name + ".FrameStart"); }
	void FrameUpdate() override { log->push_back(name + ".FrameUpdate"); }
	void FrameEnd(dword tacts) override { log->push_back(name + ".FrameEnd " + std::to_string(tacts)); }
	bool DecodeRead(word port) const override { return decoder(port); }
	bool DecodeWrite(word port) const override { return decoder(port); }
	void PortRead(word, byte* value, int tact) override
	{
		*value = byte((*value & and_mask) | or_mask);
		log->push_back(name + ".In @" + std::to_string(tact));
	}
	void PortWrite(word, byte value, int tact) override
	{
		log->push_back(name + ".Out " + std::to_string(value) + " @" + std::to_string(tact));
	}
	dword PortAccess() const override { return access; }

private:
	std::string name;
	std::vector<std::string>* log;
	dword access;
	Decoder decoder;
	byte and_mask, or_mask;
};

bool EvenPort(word p)
{
	return !(p & 1);
}
bool AnyPort(word)
{
	return true;
}
bool Port1F(word p)
{
	return (p & 0xFF) == 0x1F;
}
} // namespace

TEST(Devices, BroadcastsVisitSlotsInIdOrder)
{
	std::vector<std::string> log;
	eDevices devices;
	ASSERT_TRUE(devices._Add(DEVICE_ROM, new eProbe("rom", &log, 0, AnyPort)));
	ASSERT_TRUE(devices._Add(DEVICE_ULA, new eProbe("ula", &log, 0, AnyPort)));
	ASSERT_TRUE(devices._Add(DEVICE_TAPE, new eProbe("tape", &log, 0, AnyPort)));
	devices.Init();
	devices.Reset();
	devices.FrameStart();
	devices.FrameUpdate();
	devices.FrameEnd(71683);
	const std::vector<std::string> expected = {"rom.Init", "ula.Init", "tape.Init", "rom.Reset", "ula.Reset",
		"tape.Reset", "rom.FrameStart", "ula.FrameStart", "tape.FrameStart", "rom.FrameUpdate", "ula.FrameUpdate",
		"tape.FrameUpdate", "rom.FrameEnd 71683", "ula.FrameEnd 71683", "tape.FrameEnd 71683"};
	EXPECT_EQ(log, expected);
}

TEST(Devices, UnclaimedPortReadsFFAndWritesGoNowhere)
{
	std::vector<std::string> log;
	eDevices devices;
	devices._Add(DEVICE_KEYBOARD, new eProbe("kbd", &log, PORT_READ | PORT_WRITE, EvenPort, 0x00, 0x12));
	devices.Init();
	log.clear();
	EXPECT_EQ(devices.In(0x00FD, 5), 0xFF);
	devices.Out(0x00FD, 1, 5);
	EXPECT_TRUE(log.empty());
	EXPECT_EQ(devices.In(0x00FE, 7), 0x12);
	EXPECT_EQ(log, std::vector<std::string>{"kbd.In @7"});
}

TEST(Devices, LaterReadersSeeWhatEarlierOnesLeft)
{
	std::vector<std::string> log;
	eDevices devices;
	// The keyboard sets the whole value, the tape then forces one bit: the port FE pattern.
	devices._Add(DEVICE_KEYBOARD, new eProbe("kbd", &log, PORT_READ, EvenPort, 0x00, 0xBE));
	devices._Add(DEVICE_KEMPSTON_JOY, new eProbe("joy", &log, PORT_READ, Port1F, 0x00, 0x18));
	devices._Add(DEVICE_TAPE, new eProbe("tape", &log, PORT_READ, EvenPort, 0xFF, 0x40));
	devices.Init();
	log.clear();
	EXPECT_EQ(devices.In(0xFDFE, 100), 0xFE);
	EXPECT_EQ(log, (std::vector<std::string>{"kbd.In @100", "tape.In @100"}));
	EXPECT_EQ(devices.In(0x001F, 0), 0x18);
}

// A reader that answers by a table (as the keyboard does): first on a port it is read in
// place of a step, behind another reader it is a step as any; the answer is the same.
class eTableProbe : public eProbe
{
public:
	explicit eTableProbe(std::vector<std::string>* log) : eProbe("table", log, PORT_READ, EvenPort)
	{
		for(int high = 0; high < 256; ++high)
			table[high] = byte(high ^ 0x5A);
	}
	void PortRead(word port, byte* value, int tact) override
	{
		eProbe::PortRead(port, value, tact);
		*value = table[port >> 8];
	}
	const byte* ReadTable() const override { return table; }

private:
	byte table[256];
};

TEST(Devices, ATableReaderFirstOnAPortIsReadInPlace)
{
	struct eCase
	{
		bool table_first;
		std::vector<std::string> calls; // what a read of port FDFE reaches
	};
	const eCase cases[] = {
		{true, {"tape.In @9"}},
		{false, {"any.In @9", "table.In @9", "tape.In @9"}},
	};
	for(const eCase& c : cases)
	{
		SCOPED_TRACE(c.table_first ? "table first" : "table behind another reader");
		std::vector<std::string> log;
		eDevices devices;
		if(!c.table_first)
			devices._Add(DEVICE_ULA, new eProbe("any", &log, PORT_READ, AnyPort, 0x00, 0x00));
		devices._Add(DEVICE_KEYBOARD, new eTableProbe(&log));
		devices._Add(DEVICE_TAPE, new eProbe("tape", &log, PORT_READ, EvenPort, 0xFF, 0x01));
		devices.Init();
		log.clear();
		EXPECT_EQ(devices.In(0xFDFE, 9), byte((0xFD ^ 0x5A) | 0x01));
		EXPECT_EQ(log, c.calls);
		log.clear();
		EXPECT_EQ(devices.In(0x00FF, 9), c.table_first ? 0xFF : 0x00); // odd ports: no table
		devices.Init(); // building the tables again gives the same chains
		log.clear();
		EXPECT_EQ(devices.In(0x7FFE, 9), byte((0x7F ^ 0x5A) | 0x01));
		EXPECT_EQ(log, c.calls);
	}
}

TEST(Devices, OneWriteReachesEveryClaimantInListOrder)
{
	std::vector<std::string> log;
	eDevices devices;
	devices._Add(DEVICE_ROM, new eProbe("rom", &log, PORT_WRITE, EvenPort));
	devices._Add(DEVICE_RAM, new eProbe("ram", &log, PORT_WRITE, EvenPort));
	devices._Add(DEVICE_ULA, new eProbe("ula", &log, PORT_READ | PORT_WRITE, AnyPort));
	devices.Init();
	log.clear();
	devices.Out(0x7FFD, 0x10, 42);
	EXPECT_EQ(log, std::vector<std::string>{"ula.Out 16 @42"});
	log.clear();
	devices.Out(0x7FFC, 0x10, 43);
	EXPECT_EQ(log, (std::vector<std::string>{"rom.Out 16 @43", "ram.Out 16 @43", "ula.Out 16 @43"}));
}

TEST(Devices, NinthDeviceOnOneListIsRefused)
{
	std::vector<std::string> log;
	eDevices devices;
	for(int id = 0; id < 8; ++id)
		ASSERT_TRUE(devices._Add(eDeviceId(id), new eProbe(std::string("r").append(std::to_string(id)), &log, PORT_READ, AnyPort)));
	eProbe* ninth = new eProbe("r8", &log, PORT_READ, AnyPort);
	EXPECT_FALSE(devices._Add(DEVICE_WD1793, ninth));
	delete ninth;
	// The write list is separate and still has room.
	EXPECT_TRUE(devices._Add(DEVICE_WD1793, new eProbe("w8", &log, PORT_WRITE, AnyPort)));
	devices.Init();
	byte v = devices.In(0x1234, 0);
	EXPECT_EQ(v, 0xFF);
	EXPECT_EQ(std::count(log.begin(), log.end(), "r8.Init"), 0);
}

TEST(Devices, SlotIsFilledOnce)
{
	std::vector<std::string> log;
	eDevices devices;
	ASSERT_TRUE(devices._Add(DEVICE_AY, new eProbe("a", &log, 0, AnyPort)));
	eProbe* again = new eProbe("b", &log, 0, AnyPort);
	EXPECT_FALSE(devices._Add(DEVICE_AY, again));
	delete again;
	EXPECT_FALSE(devices._Add(DEVICE_COUNT, nullptr));
}

TEST(Devices, InitTwiceGivesTheSameDispatch)
{
	std::vector<std::string> log;
	eDevices devices;
	devices._Add(DEVICE_KEYBOARD, new eProbe("kbd", &log, PORT_READ, EvenPort, 0x0F, 0x00));
	devices._Add(DEVICE_KEMPSTON_JOY, new eProbe("joy", &log, PORT_READ, Port1F, 0xFF, 0x20));
	devices.Init();
	std::vector<byte> first(65536);
	for(int p = 0; p < 65536; ++p)
		first[p] = devices.In(word(p), 0);
	devices.Init();
	for(int p = 0; p < 65536; ++p)
		ASSERT_EQ(devices.In(word(p), 0), first[p]) << "port " << p;
}

// The machine's own devices answer through steps that call them directly, the probe through
// its virtual PortRead; in one port's chain each sees what the one before it left.
TEST(Devices, DirectAndVirtualStepsShareOneChain)
{
	std::vector<std::string> log;
	eDevices devices;
	eKeyboard* keyboard = new eKeyboard;
	devices._Add(DEVICE_KEYBOARD, keyboard);
	devices._Add(DEVICE_KEMPSTON_JOY, new eProbe("probe", &log, PORT_READ, EvenPort, 0xFE, 0x00));
	devices._Add(DEVICE_TAPE, new eTape(nullptr)); // stopped: EAR high
	devices.Init();
	log.clear();
	keyboard->OnKey('S', true, false, false, false);
	// The keyboard's 0xBD, bit 0 cleared by the probe, bit 6 set by the tape.
	EXPECT_EQ(devices.In(0xFDFE, 9), 0xFC);
	EXPECT_EQ(log, std::vector<std::string>{"probe.In @9"});
	EXPECT_EQ(devices.In(0xFDFF, 9), 0xFF) << "an odd port reaches none of them";
}
