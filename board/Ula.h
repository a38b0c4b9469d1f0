#pragma once
// eUla: the picture. It follows the electron beam through the Pentagon frame (320 lines of
// 224 T-states, the first paper pixel at T-state 17989) and turns screen memory, border
// colour and flash phase into a 320 x 240 picture of colour indices 0-15: 24 border lines,
// 192 paper lines with 32 border pixels either side, 24 border lines. The border moves two
// pixels per T-state, the paper one 8-pixel character per 4 T-states.
//
// Drawing is lazy. The frame is cut once, at Init, into a list of beam segments in T-state
// order (skip, border or paper, each a straight run of pixels), and nothing is drawn until
// something is about to change the picture. Whoever changes it first brings the beam up to
// the current T-state, so every part of the picture shows the memory as it was when the
// beam passed:
//
//   if(ula->BeamTact() < t) ula->UpdateRay(t);   // the processor, before a write into the
//                                                // 6912 bytes of the screen page shown
//   ula->FrameUpdate();                          // the frame loop: finish, rewind, flash
//
// Screen page changes (port 7FFD bit 3) and port FF reads bring the beam up themselves. The
// border is exact to the T-state; a paper character is drawn whole from the bytes as they
// are when the beam reaches it, so a write into a character the beam is already showing
// appears next frame.
//
// The border is not drawn by the beam: a border change (port FE) is noted with its T-state,
// and at the frame's end each line's border is worked out from the notes as runs of one
// colour (eBorderLine), canonical, so that a line that looks the same has the same runs.
// A line is painted only where its runs differ from the ones it shows. Between frames
// BorderLine tells a reader of the picture the runs of each line, and BorderSerial and
// PaperSerial when each part of a line last changed, so that the reader converts only those
// and the border by runs, not pixel by pixel.
//
// Only what changed is drawn: a paper line drawn whole keeps the 32 pixel and 32 attribute
// bytes it was drawn from and is left as it is while they stay the same (a line the beam
// catches up inside is compared and noted piece by piece). A flash phase change redraws the
// lines that hold a flashing attribute, Init and Reset redraw everything. FullRedraw(true)
// draws everything every frame instead, the border with the beam pixel by pixel, as the
// reference the shortcut is measured against.
//
// A frame the beam runs through in one go (nothing looked at the picture or wrote to the
// screen page meanwhile, the usual case on a still screen) is first checked whole: when the
// screen page shown holds the 6912 bytes the last such frame was drawn from, with the same
// flash phase (where an attribute flashes), the paper already shows it and the walk through
// the segments is skipped.
//
// PictureSerial tells a reader of the picture whether to look at it again: it changes
// whenever the picture may have changed (the beam drew, a picture was put back), never
// otherwise, and two ULAs never share a number.
//
// Ink and paper, bright and flash of every attribute are folded into two 256-entry colour
// tables (the two flash phases); the phase changes every 15 frames by switching the table.
//
// Port FF returns the attribute of the character under the beam, 0xFF outside the paper.
// In 48K mode port 7FFD is not decoded; an even port with A1 = 0 and A15 = 0 (7FFC) still
// reaches the ULA through its port FE decoding and then selects the screen page as well.
// Port 7FFD bit 5 locks the screen page until a reset, as it locks the memory paging (eRam).

#include <algorithm>
#include <cstdint>

#include "board/Device.h"
#include "board/Memory.h"

class eUla : public eDevice
{
public:
	static constexpr int WIDTH = 320;
	static constexpr int HEIGHT = 240;
	static constexpr int SCREEN_SIZE = WIDTH * HEIGHT;

	static constexpr int LINE_TACTS = 224;
	static constexpr int PAPER_TACT = 17989; // line 0, column 0 of the paper
	static constexpr int BORDER_LINES = 24;  // above and below the paper
	static constexpr int PAPER_LINES = 192;
	static constexpr int SIDE_TACTS = 16;   // left and right border of a paper line
	static constexpr int PAPER_TACTS = 128; // 32 characters of 4 T-states
	static constexpr int VISIBLE_TACTS = SIDE_TACTS + PAPER_TACTS + SIDE_TACTS;
	// First T-state of visible line v (0 to 239).
	static constexpr int LineTact(int v) { return PAPER_TACT - SIDE_TACTS + (v - BORDER_LINES) * LINE_TACTS; }
	static constexpr int FLASH_FRAMES = 15;

	explicit eUla(eMemory* memory) : memory(memory) {}
	eUla(const eUla&) = delete;
	eUla& operator=(const eUla&) = delete;

	void Init() override;
	void Reset() override;
	void FrameUpdate() override;
	bool DecodeRead(word port) const override { return (port & 0xFF) == 0xFF; }
	bool DecodeWrite(word port) const override;
	void PortRead(word port, byte* value, int tact) override;
	void PortWrite(word port, byte value, int tact) override;
	dword PortAccess() const override { return PORT_READ | PORT_WRITE; }

	// The picture is complete up to this frame-relative T-state.
	int BeamTact() const { return beam_tact; }
	// Draws from the beam position up to `tact`. The beam may stop past it: up to three
	// T-states, at the end of the paper character it was in, or (when it leaves the border
	// to the notes) at the start of the next paper line, since nothing lies between.
	void UpdateRay(int tact);

	// Draws the whole picture every frame instead of only what changed (switched between
	// frames; nothing is noted meanwhile, so the next frame after it is drawn whole).
	void FullRedraw(bool on);
	bool FullRedraw() const { return full_redraw; }

	void Mode48k(bool on) { mode48 = on; }
	bool Mode48k() const { return mode48; }

	// The picture: WIDTH x HEIGHT colour indices, row by row from the top left.
	const byte* Screen() const { return screen; }
	// The same number as long as Screen() holds the same picture (see above).
	std::uint64_t PictureSerial() const { return picture_serial; }
	// A picture and flash phase taken earlier, put back between frames (a machine state
	// that comes back shows what it showed then). The phase counts frames, 0 to
	// 2 * FLASH_FRAMES - 1, the second half in the inverted colours.
	void Picture(const byte* pixels);
	int FlashFrame() const;
	void FlashFrame(int frame);
	// The screen page the beam reads: SCREEN_BYTES of pixels and attributes from here.
	const byte* ScreenBase() const { return screen_base; }
	static constexpr int SCREEN_BYTES = 6912;

	// The border of one line as runs of a colour, left to right: run i starts `start[i]`
	// T-states into the visible line (two pixels each) and lasts to the next run's start or
	// the line's end. The first starts at 0; neighbours differ in colour, and no run starts
	// inside the paper of a paper line (a change there shows from the right border on).
	struct eBorderLine
	{
		int count = 0;
		byte start[VISIBLE_TACTS];
		byte colour[VISIBLE_TACTS];

		bool operator==(const eBorderLine& o) const;
		// Calls fill(x, end, colour) for every stretch of border pixels [x, end) of the line,
		// left to right: the whole line, or (a paper line) its left and right border.
		template<class F> void Stretches(bool paper_line, F&& fill) const
		{
			for(int i = 0; i < count; ++i)
			{
				const int from = start[i], to = i + 1 < count ? start[i + 1] : VISIBLE_TACTS;
				if(!paper_line)
					fill(2 * from, 2 * to, colour[i]);
				else
				{
					if(from < SIDE_TACTS)
						fill(2 * from, 2 * std::min(to, SIDE_TACTS), colour[i]);
					if(to > SIDE_TACTS + PAPER_TACTS)
						fill(2 * std::max(from, SIDE_TACTS + PAPER_TACTS), 2 * to, colour[i]);
				}
			}
		}
	};
	static constexpr bool IsPaperLine(int v) { return v >= BORDER_LINES && v < BORDER_LINES + PAPER_LINES; }
	// The runs that line v's border shows in Screen(), or null when they are not known (a
	// picture put back shows a border that came from elsewhere, until the next frame).
	const eBorderLine* BorderLine(int v) const { return border_known[v] ? &border_lines[v] : nullptr; }
	// Numbers from the picture serial's sequence: each changes whenever that part of line v
	// (its border pixels; its paper, on a paper line) may have changed, and never otherwise.
	std::uint64_t BorderSerial(int v) const { return border_serials[v]; }
	std::uint64_t PaperSerial(int v) const { return paper_serials[v]; }

	byte Border() const { return border; }
	// RAM_5 (the normal screen) or RAM_7 (the shadow screen).
	int ScreenPage() const { return screen_normal ? RAM_5 : RAM_7; }

private:
	enum eSegmentKind : byte
	{
		SEGMENT_SKIP,
		SEGMENT_BORDER,
		SEGMENT_PAPER
	};
	// A straight run of the beam; it ends where the next segment starts.
	struct eSegment
	{
		byte* dst;
		int start;
		eSegmentKind kind;
		int pixel_row; // paper: offsets of the line's pixel and attribute rows in the screen page
		int attr_row;
		int line; // paper: 0 to 191
	};
	// The bytes a paper line was last drawn whole from; not `valid` when it has been drawn
	// otherwise since, or must be drawn again whatever its bytes.
	static constexpr int CHARACTERS = PAPER_TACTS / 4; // of a paper line
	struct eDrawnLine
	{
		byte pixels[CHARACTERS];
		byte attrs[CHARACTERS];
		bool valid;
	};
	// One skip at 0, two segments per border line, four per paper line, the final skip.
	static constexpr int SEGMENT_COUNT = 1 + 2 * 2 * BORDER_LINES + 4 * PAPER_LINES + 1;

	void BuildSegments();
	// Draws the whole frame from its start, or skips it when it would look as the last.
	void DrawFrame();
	void DrawSegments(int tact);
	void DrawBorder(const eSegment& s, int to);
	void DrawPaper(const eSegment& s, int to);
	static bool SameLine(const eDrawnLine& d, const byte* pixels, const byte* attrs);
	static bool SameCharacters(const eDrawnLine& d, const byte* pixels, const byte* attrs, int first, int n);
	void ForgetDrawn();
	void ForgetFlashingPaper();
	void SelectScreen(bool normal);
	// The segments the beam walks: every one, or (the border drawn from its notes) the paper's.
	const eSegment* Segments() const { return full_redraw ? segments : paper_segments; }
	const eSegment* LastVisible() const { return full_redraw ? segments + SEGMENT_COUNT - 2 : paper_last; }

	// Border changes of this frame, noted by T-state; the frame's border is made from them.
	void NoteBorder(int tact, byte colour);
	void FinishBorder();
	// Line v's runs from the notes, starting at note `*next` (moved past the line's) in
	// colour `*colour` (the colour at the line's end when it returns). False, with `line`
	// untouched, when the line is all in `*colour`.
	bool BorderRuns(int v, int* next, byte* colour, eBorderLine* line) const;
	void PaintBorder(int v, const eBorderLine& line);

	eMemory* memory;
	byte border = 0;
	bool screen_normal = true;
	bool mode48 = false;
	bool locked = false; // port 7FFD's paging lock
	const byte* screen_base = nullptr;
	const byte* colours = nullptr; // the colour table of the current flash phase
	const eSegment* segment = nullptr; // the segment the beam is in
	int beam_tact = 0;
	int frame_counter = 0; // frames since the last flash phase change
	bool full_redraw = false;
	eSegment segments[SEGMENT_COUNT];
	// The same frame with the border segments left out: one skip for each stretch without paper.
	eSegment paper_segments[1 + 2 * PAPER_LINES + 1];
	const eSegment* paper_last = nullptr; // the skip after the last paper
	eDrawnLine drawn[PAPER_LINES] = {};
	// The border changes noted this frame (T-state and colour), the colour it began with.
	struct eBorderNote
	{
		int tact;
		byte colour;
	};
	// No instruction is shorter than 4 T-states; a frame's last may end past its end.
	static constexpr int MAX_BORDER_NOTES = 71680 / 4 + 8;
	eBorderNote border_notes[MAX_BORDER_NOTES];
	int border_note_count = 0;
	byte frame_border = 0;
	eBorderLine border_lines[HEIGHT];
	bool border_known[HEIGHT] = {}; // border_lines[v] is what line v shows
	bool border_forgotten = true; // paint every line at the next frame's end
	static constexpr byte NO_COLOUR = 0xFF;
	byte solid_border = NO_COLOUR; // the colour of every line after the last frame, if one
	std::uint64_t border_serials[HEIGHT] = {};
	std::uint64_t paper_serials[HEIGHT] = {};
	// What the last frame drawn in one go was drawn from; not `valid` when anything else has
	// been drawn since or the picture was replaced.
	struct eDrawnFrame
	{
		byte bytes[SCREEN_BYTES];
		const byte* colours;
		bool flashing; // an attribute has FLASH set: the picture depends on the phase
		bool valid;
	} drawn_frame = {};
	byte screen[SCREEN_SIZE] = {};
	// Each ULA counts from its own base, 2^40 apart: no run draws that often.
	std::uint64_t picture_serial = NewSerialBase();
	static std::uint64_t NewSerialBase();
	void PictureChanged() { ++picture_serial; }
};
