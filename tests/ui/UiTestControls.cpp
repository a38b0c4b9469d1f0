// Focus navigation, buttons, key repeat with an injected clock, and list scrolling, on a
// desktop of its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Handler.h"
#include "tests/ui/UiPixels.h"
#include "ui/Button.h"
#include "ui/Desktop.h"
#include "ui/ListControl.h"

using namespace xUi;
using namespace xTest;
using xPlatform::KEY_FLAG_DOWN;
using xPlatform::KEY_FLAG_SHIFT;

namespace
{
// Drives a real desktop through keys and frames and checks the focus, the notifications and the
// drawn pixels. Time stands still unless a test moves it: Frame advances this counter, in
// microseconds, and then updates the desktop, which reads it through TestClock. Keys sent through
// Press and Release pass the desktop's held-key handling, while those given straight to the dialog
// or the list skip it. Pixels are checked after a Frame, since the update does the drawing.
long long now_us = 0;
long long TestClock()
{
	return now_us;
}

// A dialog at 0, 0 that records the notifications of its children.
struct eProbe : public eDialog
{
	eProbe() { rect = {0, 0, 200, 200}; }
	// Stores the notification code and the sender's id in order of arrival; a button sends 0 when
	// pushed and 1 when let go.
	void OnNotify(unsigned char n, unsigned char from) override { seen.push_back({n, from}); }
	std::vector<std::pair<int, int>> seen;
};

class Controls : public testing::Test
{
protected:
	// The font is loaded and the clock replaced before the desktop exists, so nothing is drawn or
	// timed without them.
	void SetUp() override
	{
		LoadFont();
		now_us = 1000000;
		eDesktop::Clock(TestClock);
		desktop = new eDesktop;
		probe = new eProbe;
		desktop->Insert(probe);
	}
	// Only the desktop is deleted here; the probe and its controls were handed over by Insert. The
	// clock and the screen layer outlive it, so both are put back for the next test.
	void TearDown() override
	{
		delete desktop;
		eDesktop::Clock(nullptr);
		DrawRect({0, 0, WIDTH, HEIGHT}, COLOR_TRANSPARENT);
	}
	eButton* AddButton(eRect r, byte id)
	{
		eButton* b = new eButton;
		b->rect = r;
		b->id = id;
		b->Text("B");
		probe->Insert(b);
		return b;
	}
	void Press(char key, unsigned flags = 0) { desktop->OnKey(key, flags | KEY_FLAG_DOWN); }
	void Release(char key) { desktop->OnKey(key, 0); }
	// Frame(0) redraws without letting time pass, so no key repeat can come due.
	void Frame(long long ms)
	{
		now_us += ms * 1000;
		desktop->Update();
	}

	eDesktop* desktop = nullptr;
	eProbe* probe = nullptr;
};
} // namespace

TEST_F(Controls, FocusMovesAlongColumnsAndRowsWithoutWrapping)
{
	// a, b and c form a column, and d stands to the right of b alone.
	eButton* a = AddButton({10, 10, 30, 20}, 0);
	eButton* b = AddButton({10, 30, 30, 40}, 1);
	eButton* c = AddButton({10, 50, 30, 60}, 2);
	eButton* d = AddButton({40, 30, 60, 40}, 3);
	Frame(0);
	EXPECT_EQ(probe->FocusedChild(), a);
	EXPECT_EQ(Background(10, 10, 30, 20), COLOR_FOCUS.Word());
	EXPECT_EQ(Background(10, 30, 30, 40), 0u);
	struct
	{
		char key;
		// Right from a finds nothing, because d is not in its row. A direction key is taken even
		// when the focus has nowhere to go.
		eButton* focus;
	} steps[] = {{'r', a}, {'l', a}, {'u', a}, {'d', b}, {'r', d}, {'r', d}, {'d', d}, {'l', b}, {'d', c}, {'d', c},
		{'u', b}, {'u', a}};
	for(const auto& s : steps)
	{
		EXPECT_TRUE(probe->OnKey(s.key, KEY_FLAG_DOWN)) << s.key;
		EXPECT_EQ(probe->FocusedChild(), s.focus) << s.key;
	}
	probe->OnKey('d', KEY_FLAG_DOWN);
	Frame(0);
	EXPECT_EQ(Background(10, 10, 30, 20), 0u) << "the old focus is recoloured";
	EXPECT_EQ(Background(10, 30, 30, 40), COLOR_FOCUS.Word());
	// The 20 by 10 button leaves 14 by 4 pixels around a 6 by 6 letter, half on each side: 10 + 7
	// = 17 and 30 + 2 = 32.
	EXPECT_EQ(TextMismatch(17, 32, "B"), -1) << "label centred, kept through the recolouring";
	EXPECT_FALSE(probe->OnKey('x', KEY_FLAG_DOWN));
}

TEST_F(Controls, HeldPressPushesOnceAndTheReleaseLetsGoOnce)
{
	eButton* b = AddButton({10, 10, 30, 20}, 7);
	Frame(0);
	Press('f');
	Frame(0);
	EXPECT_EQ(probe->seen, (std::vector<std::pair<int, int>>{{0, 7}}));
	// 750 ms in all, well past the 200 ms after which a held key starts to repeat.
	for(int i = 0; i < 30; ++i)
		Frame(25); // the desktop repeats 'f'; the button refuses the repeats
	EXPECT_TRUE(b->pushed);
	EXPECT_EQ(probe->seen.size(), 1u);
	EXPECT_EQ(Background(10, 10, 30, 20), COLOR_FOCUS.Word()) << "a plain press looks unchanged";
	Release('f');
	Frame(0);
	EXPECT_EQ(probe->seen, (std::vector<std::pair<int, int>>{{0, 7}, {1, 7}}));
	// A release with nothing pushed must not notify again.
	Release('f');
	Frame(0);
	EXPECT_EQ(probe->seen.size(), 2u);
}

TEST_F(Controls, SpaceLatchesAndOnlyASecondSpaceReleases)
{
	eButton* b = AddButton({10, 10, 30, 20}, 1);
	AddButton({10, 30, 30, 40}, 2);
	Frame(0);
	Press(' ');
	// Letting go of space does not release the button, so no code 1 is recorded until the second
	// press.
	Release(' ');
	Frame(0);
	EXPECT_TRUE(b->latched);
	EXPECT_TRUE(b->pushed);
	EXPECT_EQ(Background(10, 10, 30, 20), COLOR_LATCHED_FOCUS.Word());
	Press('d'); // focus away: the latch colour without focus
	Release('d');
	Frame(0);
	EXPECT_EQ(Background(10, 10, 30, 20), COLOR_LATCHED.Word());
	Press('u');
	Release('u');
	Frame(0);
	EXPECT_EQ(Background(10, 10, 30, 20), COLOR_LATCHED_FOCUS.Word());
	EXPECT_EQ(probe->seen, (std::vector<std::pair<int, int>>{{0, 1}}));
	Press(' ');
	Frame(0);
	EXPECT_FALSE(b->latched);
	EXPECT_FALSE(b->pushed);
	EXPECT_EQ(Background(10, 10, 30, 20), COLOR_FOCUS.Word());
	EXPECT_EQ(probe->seen, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}}));
}

namespace
{
class ListControl : public Controls
{
protected:
	void SetUp() override
	{
		Controls::SetUp();
		list = new eList;
		list->rect = {6, 6, 106, 166}; // 160 pixels high: 26 lines of 6
		probe->Insert(list);
		for(int i = 0; i < 30; ++i)
			list->Insert(("item" + std::to_string(i)).c_str());
		Frame(0);
	}
	// The screen row of line k of the list.
	static int Row(int k) { return 6 + k * 6; }
	eList* list = nullptr;
};
} // namespace

TEST_F(ListControl, ShowsTwentySixLinesAndScrollsByOne)
{
	EXPECT_EQ(list->VisibleCount(), 26);
	// TextMismatch maps small letters to the capital glyphs, so either spelling matches.
	EXPECT_EQ(TextMismatch(6, Row(0), "ITEM0"), -1);
	EXPECT_EQ(TextMismatch(6, Row(25), "item25"), -1);
	EXPECT_FALSE(AnyWhite(6, Row(26), 106, 166)) << "line 27 would pass the bottom";
	EXPECT_EQ(Background(6, Row(0), 106, Row(1)), COLOR_SELECTION.Word());
	// Item 25 stands on the last visible line, so the selection gets there without scrolling.
	for(int i = 0; i < 25; ++i)
		list->OnKey('d', KEY_FLAG_DOWN);
	Frame(0);
	EXPECT_EQ(Background(6, Row(0), 106, Row(1)), 0u);
	EXPECT_EQ(Background(6, Row(25), 106, Row(26)), COLOR_SELECTION.Word());
	list->OnKey('d', KEY_FLAG_DOWN); // item 26: one line down
	Frame(0);
	Frame(0);
	EXPECT_EQ(list->FirstVisible(), 1);
	EXPECT_EQ(TextMismatch(6, Row(0), "item1"), -1);
	EXPECT_EQ(TextMismatch(6, Row(25), "item26"), -1);
	EXPECT_EQ(Background(6, Row(25), 106, Row(26)), COLOR_SELECTION.Word());
	// This row now shows item 25, which must have lost its selection colour.
	EXPECT_EQ(Background(6, Row(24), 106, Row(25)), 0u);
}

TEST_F(ListControl, SelectionIsClampedAndPagesJump)
{
	struct
	{
		char key;
		// A page is the 26 visible lines: 0 + 26 = 26, then 52 is held at the last item, 29; back
		// up, 29 - 26 = 3, then 0.
		int selected;
	} steps[] = {{'u', 0}, {'l', 0}, {'r', 26}, {'r', 29}, {'d', 29}, {'l', 3}, {'l', 0}};
	for(const auto& s : steps)
	{
		EXPECT_TRUE(list->OnKey(s.key, KEY_FLAG_DOWN));
		EXPECT_EQ(list->Selected(), s.selected) << s.key;
		Frame(0);
		Frame(0);
	}
	EXPECT_EQ(list->FirstVisible(), 0);
	EXPECT_EQ(Background(6, Row(0), 106, Row(1)), COLOR_SELECTION.Word());
	list->OnKey('f', KEY_FLAG_DOWN);
	EXPECT_EQ(probe->seen.size(), 1u);
	EXPECT_FALSE(list->OnKey('m', KEY_FLAG_DOWN));
	list->Item("item12");
	EXPECT_EQ(list->Selected(), 12);
	// A text that no item has leaves the selection where it was.
	list->Item("nothing");
	EXPECT_EQ(list->Selected(), 12);
}

TEST_F(ListControl, HeldKeyRepeatsAfter200MsThenEvery20Ms)
{
	Press('d');
	EXPECT_EQ(list->Selected(), 1);
	struct
	{
		long long ms; // time since the previous frame
		int selected;
	} frames[] = {{100, 1}, {100, 1}, {1, 2}, {19, 2}, {2, 3}, {21, 4}, {21, 5}, {10, 5}};
	for(const auto& f : frames)
	{
		Frame(f.ms);
		EXPECT_EQ(list->Selected(), f.selected) << "after " << now_us / 1000 - 1000 << " ms";
	}
	Release('d');
	Frame(500);
	EXPECT_EQ(list->Selected(), 5) << "released: no more repeats";
	Press('d');
	Press('d'); // the held key pressed again is dropped ...
	EXPECT_EQ(list->Selected(), 6);
	Press('d', KEY_FLAG_SHIFT); // ... unless a modifier is held
	EXPECT_EQ(list->Selected(), 7);
	// Letting go of another key must not end the repeat of 'd', which comes due 201 ms later.
	Release('u'); // not the held key
	Frame(201);
	EXPECT_EQ(list->Selected(), 8);
}
