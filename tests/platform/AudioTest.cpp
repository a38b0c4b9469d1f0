// The audio queue and the throttle that paces the emulation.

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "platform/Audio.h"
#include "platform/AudioRing.h"
#include "tests/platform/FakeHandler.h"

using namespace xPlatform;

namespace
{
std::vector<dword> Samples(size_t n, dword first)
{
	std::vector<dword> v(n);
	std::iota(v.begin(), v.end(), first);
	return v;
}
} // namespace

TEST(AudioRing, ExactRequestsOnlyAndUnderrunKeepsTheBytes)
{
	auto ring = std::make_unique<eAudioRing>();
	const std::vector<dword> s = Samples(4095, 1);
	ring->Append(s.data(), dword(s.size() * 4));
	std::vector<dword> out(4096, 0xFFFFFFFF);
	EXPECT_FALSE(ring->Take(out.data(), 16384));
	EXPECT_EQ(ring->Queued(), 16380u);
	EXPECT_EQ(out[0], 0xFFFFFFFFu);
	const dword one = 4096;
	ring->Append(&one, 4);
	EXPECT_TRUE(ring->Take(out.data(), 16384));
	EXPECT_EQ(out, Samples(4096, 1));
	EXPECT_EQ(ring->Queued(), 0u);
}

TEST(AudioRing, CompactionKeepsTheOrder)
{
	auto ring = std::make_unique<eAudioRing>();
	dword next_in = 0, next_out = 0;
	std::vector<dword> out(4096);
	// Frames of 882 samples in, requests of 4096 out: read passes the middle several times.
	for(int round = 0; round < 200; ++round)
	{
		const std::vector<dword> frame = Samples(882, next_in);
		ASSERT_EQ(ring->Append(frame.data(), dword(frame.size() * 4)), frame.size() * 4);
		next_in += 882;
		if(ring->Queued() > 16384)
		{
			ASSERT_TRUE(ring->Take(out.data(), 16384));
			for(dword v : out)
				ASSERT_EQ(v, next_out++);
		}
	}
	EXPECT_GT(next_out, 30000u);
}

TEST(AudioRing, OverflowIsDroppedNotWrittenPastTheEnd)
{
	auto ring = std::make_unique<eAudioRing>();
	std::vector<byte> big(eAudioRing::SIZE + 100, 0x5A);
	EXPECT_EQ(ring->Append(big.data(), dword(big.size())), eAudioRing::SIZE);
	EXPECT_EQ(ring->Append(big.data(), 4), 0u);
}

TEST(AudioQueue, OnlyTheSelectedSourceIsQueuedAndEveryBufferIsEmptied)
{
	eFakeHandler handler;
	auto ring = std::make_unique<eAudioRing>();
	bool throttled = false;
	xOptions::eOptionB* volume = xOptions::eOptionB::Find("volume");
	ASSERT_NE(volume, nullptr);
	volume->Value("100%"); // the samples as rendered
	xOptions::eOptionB::Find("sound")->Value("ay");
	handler.sources[0] = Samples(10, 100);
	handler.sources[1] = Samples(20, 200);
	handler.sources[2] = Samples(30, 300);
	QueueAudio(*ring, throttled);
	ASSERT_EQ(OpSound(), 1); // the AY
	EXPECT_EQ(ring->Queued(), 80u);
	const std::vector<std::pair<int, dword>> used = {{2, 120}, {1, 80}, {0, 40}};
	EXPECT_EQ(handler.used, used);
	std::vector<dword> out(20);
	ASSERT_TRUE(ring->Take(out.data(), 80));
	EXPECT_EQ(out, Samples(20, 200));
	volume->Value("50%");
}

TEST(AudioQueue, MenuQueuesSilenceAndFastTapeNothing)
{
	eFakeHandler handler;
	auto ring = std::make_unique<eAudioRing>();
	bool throttled = false;
	xOptions::eOptionB::Find("sound")->Value("ay");
	handler.menu = true;
	handler.sources[1] = Samples(20, 1);
	QueueAudio(*ring, throttled);
	// Silence of the same length: the throttle keeps the machine at its pace.
	ASSERT_EQ(ring->Queued(), 80u);
	EXPECT_TRUE(handler.sources[1].empty());
	std::vector<dword> out(20, 0xFFFF);
	ASSERT_TRUE(ring->Take(out.data(), 80));
	EXPECT_EQ(out, std::vector<dword>(20, 0));
	handler.sources[1] = Samples(4097, 1);
	QueueAudio(*ring, throttled);
	EXPECT_EQ(handler.pauses, std::vector<bool>{true}) << "the menu is paced like the machine";
	handler.menu = false;
	handler.fast_tape = true;
	handler.sources[1] = Samples(20, 0);
	const dword before = ring->Queued();
	const size_t asked = handler.used.size();
	QueueAudio(*ring, throttled);
	EXPECT_EQ(ring->Queued(), before);
	EXPECT_EQ(handler.used.size(), asked); // no source asked during fast tape loading
}

TEST(AudioQueue, ThrottlePausesAbove16384BytesAndLetsGo)
{
	eFakeHandler handler;
	auto ring = std::make_unique<eAudioRing>();
	bool throttled = false;
	xOptions::eOptionB::Find("sound")->Value("ay");
	handler.sources[1] = Samples(4096, 0); // exactly 16384 bytes
	QueueAudio(*ring, throttled);
	EXPECT_TRUE(handler.pauses.empty());
	handler.sources[1] = Samples(1, 0); // one more sample pair
	QueueAudio(*ring, throttled);
	EXPECT_EQ(handler.pauses, std::vector<bool>{true});
	QueueAudio(*ring, throttled); // still over: no second request
	EXPECT_EQ(handler.pauses.size(), 1u);
	std::vector<dword> out(4096);
	ASSERT_TRUE(ring->Take(out.data(), 16384));
	QueueAudio(*ring, throttled);
	EXPECT_EQ(handler.pauses, (std::vector<bool>{true, false}));
}
