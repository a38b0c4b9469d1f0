#include "board/Ula.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>

#include "board/Rom.h"

namespace
{
// Colour index of a 3-bit colour: BRIGHT adds 8, but bright black stays 0.
constexpr byte ColourIndex(int colour, int bright)
{
	return byte(colour ? colour + 8 * bright : 0);
}

// Per attribute: high nibble the index of a clear pixel bit, low nibble of a set one.
// Phase A shows every attribute as it is; phase B swaps ink and paper where FLASH is set.
struct eColourTables
{
	byte a[256];
	byte b[256];
};
constexpr eColourTables MakeColourTables()
{
	eColourTables t = {};
	for(int attr = 0; attr < 256; ++attr)
	{
		const int bright = (attr >> 6) & 1;
		const byte ink = ColourIndex(attr & 7, bright);
		const byte paper = ColourIndex((attr >> 3) & 7, bright);
		t.a[attr] = byte(paper << 4 | ink);
		t.b[attr] = (attr & 0x80) ? byte(ink << 4 | paper) : t.a[attr];
	}
	return t;
}
constexpr eColourTables colour_tables = MakeColourTables();

// Screen page offsets of paper line y: the pixel rows are interleaved by thirds, character
// rows and pixel lines within a character (address bits 010 y7y6 y2y1y0 y5y4y3 x4-x0);
// the attributes follow the pixels, one row of 32 per character row.
struct eLineTables
{
	int pixels[eUla::PAPER_LINES];
	int attrs[eUla::PAPER_LINES];
};
constexpr eLineTables MakeLineTables()
{
	eLineTables t = {};
	for(int y = 0; y < eUla::PAPER_LINES; ++y)
	{
		t.pixels[y] = (y >> 6) * 2048 + (y & 7) * 256 + ((y >> 3) & 7) * 32;
		t.attrs[y] = 6144 + (y >> 3) * 32;
	}
	return t;
}
constexpr eLineTables line_tables = MakeLineTables();

// Per pixel byte: the eight pixels left to right as a byte mask, 0xFF where the bit (from
// bit 7 down) is set. Kept as bytes in screen order, so loading it is endian-neutral.
constexpr std::array<std::array<byte, 8>, 256> MakePixelMasks()
{
	std::array<std::array<byte, 8>, 256> t = {};
	for(int p = 0; p < 256; ++p)
	{
		for(int i = 0; i < 8; ++i)
			t[p][i] = (p & (0x80 >> i)) ? 0xFF : 0x00;
	}
	return t;
}
constexpr std::array<std::array<byte, 8>, 256> pixel_masks = MakePixelMasks();

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ull;

// Eight pixels of one character: the mask picks ink where set, paper where clear.
inline void DrawCharacter(byte* dst, byte pixels, byte colours)
{
	std::uint64_t mask;
	std::memcpy(&mask, pixel_masks[pixels].data(), 8);
	const std::uint64_t ink = (colours & 15) * EVERY_BYTE;
	const std::uint64_t paper = (colours >> 4) * EVERY_BYTE;
	const std::uint64_t out = (ink & mask) | (paper & ~mask);
	std::memcpy(dst, &out, 8);
}
} // namespace

void eUla::Init()
{
	ForgetDrawn();
	colours = colour_tables.a;
	frame_counter = 0;
	BuildSegments();
	segment = Segments();
	beam_tact = 0;
	border_note_count = 0;
	frame_border = border;
	SelectScreen(true);
}

void eUla::FullRedraw(bool on)
{
	full_redraw = on;
	segment = Segments();
	ForgetDrawn();
}

// The frame as the beam sees it: what each stretch of T-states shows and where it goes.
void eUla::BuildSegments()
{
	eSegment* s = segments;
	auto add = [&s](int start, eSegmentKind kind, byte* dst, int pixel_row = 0, int attr_row = 0, int line = 0) {
		*s++ = eSegment{dst, std::max(start, 0), kind, pixel_row, attr_row, line};
	};
	add(0, SEGMENT_SKIP, nullptr);
	for(int v = 0; v < HEIGHT; ++v)
	{
		const int t = LineTact(v);
		byte* row = screen + v * WIDTH;
		const int y = v - BORDER_LINES;
		add(t, SEGMENT_BORDER, row); // a whole border line, or the left border
		if(y >= 0 && y < PAPER_LINES)
		{
			add(t + SIDE_TACTS, SEGMENT_PAPER, row + 2 * SIDE_TACTS, line_tables.pixels[y], line_tables.attrs[y], y);
			add(t + SIDE_TACTS + PAPER_TACTS, SEGMENT_BORDER, row + 2 * (SIDE_TACTS + PAPER_TACTS));
		}
		add(t + VISIBLE_TACTS, SEGMENT_SKIP, nullptr);
	}
	add(INT_MAX, SEGMENT_SKIP, nullptr); // never passed: UpdateRay's T-state is an int

	// The paper alone: a border segment becomes a skip, and neighbouring skips one.
	eSegment* p = paper_segments;
	for(const eSegment& from : segments)
	{
		eSegment seg = from;
		if(seg.kind == SEGMENT_BORDER)
			seg.kind = SEGMENT_SKIP;
		if(p > paper_segments && seg.kind == SEGMENT_SKIP && p[-1].kind == SEGMENT_SKIP && seg.start != INT_MAX)
			continue;
		*p++ = seg;
	}
	paper_last = p - 2;
}

void eUla::UpdateRay(int tact)
{
	// Nothing visible drawn yet and the beam to go past the last visible segment: the whole
	// frame in one go.
	const int first_visible = Segments()[1].start;
	if(beam_tact <= first_visible && tact >= LastVisible()->start && !full_redraw)
		DrawFrame();
	else
	{
		DrawSegments(tact);
		if(beam_tact > first_visible)
			drawn_frame.valid = false; // the frame is drawn in parts
	}
}

void eUla::DrawFrame()
{
	eDrawnFrame& f = drawn_frame;
	const bool same =
		f.valid && (f.colours == colours || !f.flashing) && !std::memcmp(f.bytes, screen_base, SCREEN_BYTES);
	if(same)
	{
		// Where drawing every segment would have left the beam.
		segment = LastVisible() + 1;
		beam_tact = INT_MAX;
		return;
	}
	DrawSegments(INT_MAX);
	std::memcpy(f.bytes, screen_base, SCREEN_BYTES);
	f.colours = colours;
	byte attrs = 0;
	for(int i = PAPER_LINES * CHARACTERS; i < SCREEN_BYTES; ++i)
		attrs |= f.bytes[i];
	f.flashing = attrs & 0x80;
	f.valid = true;
}

std::uint64_t eUla::NewSerialBase()
{
	static std::atomic<std::uint64_t> ulas{1};
	return ulas++ << 40;
}

void eUla::DrawSegments(int tact)
{
	if(beam_tact < tact)
		PictureChanged();
	while(beam_tact < tact)
	{
		const eSegment& s = *segment;
		const int end = segment[1].start;
		const int to = std::min(end, tact);
		switch(s.kind)
		{
		case SEGMENT_SKIP:
			beam_tact = end;
			break;
		case SEGMENT_BORDER:
			DrawBorder(s, to);
			break;
		case SEGMENT_PAPER:
			DrawPaper(s, to);
			break;
		}
		if(beam_tact >= end)
			++segment;
	}
}

// Two pixels per T-state from the beam up to `to` (the reference: the border of every frame
// drawn with the beam).
void eUla::DrawBorder(const eSegment& s, int to)
{
	const int from = beam_tact;
	beam_tact = to;
	std::memset(s.dst + (from - s.start) * 2, border, (to - from) * 2);
}

// Whole characters from the beam up to and including the one T-state `to` - 1 falls in. The
// beam enters a paper segment at its start and moves by characters, so it is always at a
// character boundary here.
//
// A line drawn whole notes the bytes it was drawn from and is left alone while they stay;
// a line the beam catches up inside (a border change during the paper) is looked at piece
// by piece: a piece whose bytes are the ones noted is left alone, another is drawn and noted.
void eUla::DrawPaper(const eSegment& s, int to)
{
	const int first = (beam_tact - s.start) >> 2;
	const int last = (to - 1 - s.start) >> 2;
	beam_tact = s.start + (last + 1) * 4;
	const byte* pixels = screen_base + s.pixel_row;
	const byte* attrs = screen_base + s.attr_row;
	if(!full_redraw)
	{
		eDrawnLine& d = drawn[s.line];
		const bool whole = first == 0 && last == CHARACTERS - 1;
		const int n = last - first + 1;
		if(d.valid && (whole ? SameLine(d, pixels, attrs) : SameCharacters(d, pixels, attrs, first, n)))
			return;
		std::memcpy(d.pixels + first, pixels + first, size_t(n));
		std::memcpy(d.attrs + first, attrs + first, size_t(n));
		// A part drawn into a line otherwise as noted keeps it noted.
		d.valid = d.valid || whole;
	}
	for(int k = first; k <= last; ++k)
		DrawCharacter(s.dst + k * 8, pixels[k], colours[attrs[k]]);
	paper_serials[BORDER_LINES + s.line] = picture_serial;
}

bool eUla::SameLine(const eDrawnLine& d, const byte* pixels, const byte* attrs)
{
	std::uint64_t a[CHARACTERS / 4], b[CHARACTERS / 4];
	std::memcpy(a, d.pixels, CHARACTERS);
	std::memcpy(a + CHARACTERS / 8, d.attrs, CHARACTERS);
	std::memcpy(b, pixels, CHARACTERS);
	std::memcpy(b + CHARACTERS / 8, attrs, CHARACTERS);
	std::uint64_t differ = 0;
	for(int i = 0; i < CHARACTERS / 4; ++i)
		differ |= a[i] ^ b[i];
	return !differ;
}

bool eUla::SameCharacters(const eDrawnLine& d, const byte* pixels, const byte* attrs, int first, int n)
{
	return !std::memcmp(d.pixels + first, pixels + first, size_t(n)) &&
		!std::memcmp(d.attrs + first, attrs + first, size_t(n));
}

void eUla::ForgetDrawn()
{
	for(eDrawnLine& d : drawn)
		d.valid = false;
	drawn_frame.valid = false;
	border_forgotten = true;
}

// After a flash phase change the lines with a flashing attribute look different.
void eUla::ForgetFlashingPaper()
{
	static_assert(CHARACTERS == 32);
	for(eDrawnLine& d : drawn)
	{
		std::uint64_t a[CHARACTERS / 8];
		std::memcpy(a, d.attrs, CHARACTERS);
		if((a[0] | a[1] | a[2] | a[3]) & (0x80 * EVERY_BYTE))
			d.valid = false;
	}
}

void eUla::FrameUpdate()
{
	UpdateRay(0x7FFF0000); // past every visible segment
	FinishBorder();
	segment = Segments();
	beam_tact = 0;
	if(++frame_counter == FLASH_FRAMES)
	{
		frame_counter = 0;
		colours = colours == colour_tables.a ? colour_tables.b : colour_tables.a;
		ForgetFlashingPaper();
	}
}

void eUla::Picture(const byte* pixels)
{
	std::memcpy(screen, pixels, SCREEN_SIZE);
	PictureChanged();
	for(int v = 0; v < HEIGHT; ++v)
	{
		border_serials[v] = paper_serials[v] = picture_serial;
		border_known[v] = false;
	}
	// What is recorded as drawn described the picture replaced.
	ForgetDrawn();
}

int eUla::FlashFrame() const
{
	return frame_counter + (colours == colour_tables.b ? FLASH_FRAMES : 0);
}

void eUla::FlashFrame(int frame)
{
	frame = std::clamp(frame, 0, 2 * FLASH_FRAMES - 1);
	colours = frame < FLASH_FRAMES ? colour_tables.a : colour_tables.b;
	frame_counter = frame % FLASH_FRAMES;
}

void eUla::Reset()
{
	ForgetDrawn();
	locked = false;
	if(!screen_normal)
		SelectScreen(true);
}

void eUla::SelectScreen(bool normal)
{
	screen_normal = normal;
	screen_base = memory->PagePtr(normal ? RAM_5 : RAM_7);
}

bool eUla::DecodeWrite(word port) const
{
	return !(port & 1) || (!mode48 && IsPort7FFD(port));
}

void eUla::PortWrite(word port, byte value, int tact)
{
	if(!(port & 1) && (value & 7) != border)
	{
		if(full_redraw)
			UpdateRay(tact);
		NoteBorder(tact, value & 7);
		border = value & 7;
	}
	// Every claimed port with A1 = A15 = 0 is the screen page port, also an even one (7FFC).
	if(!IsPort7FFD(port) || locked)
		return;
	locked = IsPagingLock(value);
	const bool normal = !(value & 0x08);
	if(normal != screen_normal)
	{
		UpdateRay(tact);
		SelectScreen(normal);
	}
}

// The attribute of the character the beam is showing at `tact`, 0xFF outside the paper.
void eUla::PortRead(word /*port*/, byte* value, int tact)
{
	UpdateRay(tact);
	// The beam may have finished the character, or skipped the rest of the line, past tact.
	const eSegment* s = segment;
	while(s > Segments() && s->start > tact)
		--s;
	*value = s->kind == SEGMENT_PAPER ? screen_base[s->attr_row + ((tact - s->start) >> 2)] : 0xFF;
}

bool eUla::eBorderLine::operator==(const eBorderLine& o) const
{
	if(count != o.count)
		return false;
	for(int i = 0; i < count; ++i)
	{
		if(start[i] != o.start[i] || colour[i] != o.colour[i])
			return false;
	}
	return true;
}

void eUla::NoteBorder(int tact, byte colour)
{
	// A change before the last one noted (no program makes one) takes effect from there.
	if(border_note_count)
		tact = std::max(tact, border_notes[border_note_count - 1].tact);
	if(border_note_count == MAX_BORDER_NOTES)
		--border_note_count;
	border_notes[border_note_count++] = eBorderNote{tact, colour};
}

// The border of every line from the notes, each line painted where it shows other runs. A
// line without a note in it is one run, the usual case, and a frame without notes on a
// border of one colour changes nothing.
void eUla::FinishBorder()
{
	const bool still = !border_note_count && !border_forgotten && solid_border == frame_border;
	solid_border = border_note_count ? NO_COLOUR : frame_border;
	if(still && !full_redraw)
		return;
	int next = 0;
	byte colour = frame_border;
	bool changed = false;
	const bool compare = !full_redraw && !border_forgotten;
	eBorderLine line;
	for(int v = 0; v < HEIGHT; ++v)
	{
		eBorderLine& shown = border_lines[v];
		if(!BorderRuns(v, &next, &colour, &line))
		{
			// One colour: compared and kept without a copy of the runs.
			if(compare && border_known[v] && shown.count == 1 && shown.colour[0] == colour)
				continue;
			shown.count = 1;
			shown.start[0] = 0;
			shown.colour[0] = colour;
		}
		else
		{
			if(compare && border_known[v] && line == shown)
				continue;
			shown.count = line.count;
			std::memcpy(shown.start, line.start, size_t(line.count));
			std::memcpy(shown.colour, line.colour, size_t(line.count));
		}
		if(!changed)
			PictureChanged();
		changed = true;
		border_known[v] = true;
		border_serials[v] = picture_serial;
		// The reference drew it with the beam.
		if(!full_redraw)
			PaintBorder(v, shown);
	}
	border_forgotten = false;
	border_note_count = 0;
	frame_border = border;
}

bool eUla::BorderRuns(int v, int* next, byte* colour, eBorderLine* line) const
{
	const int line_tact = LineTact(v);
	int i = *next;
	for(; i < border_note_count && border_notes[i].tact <= line_tact; ++i)
		*colour = border_notes[i].colour;
	*next = i;
	if(i == border_note_count || border_notes[i].tact >= line_tact + VISIBLE_TACTS)
		return false; // one colour
	line->count = 1;
	line->start[0] = 0;
	line->colour[0] = *colour;
	const bool paper_line = IsPaperLine(v);
	for(; i < border_note_count && border_notes[i].tact < line_tact + VISIBLE_TACTS; ++i)
	{
		*colour = border_notes[i].colour;
		int at = border_notes[i].tact - line_tact;
		if(paper_line && at >= SIDE_TACTS && at < SIDE_TACTS + PAPER_TACTS)
			at = SIDE_TACTS + PAPER_TACTS; // hidden by the paper until the right border
		const int last = line->count - 1;
		if(line->start[last] == at)
		{
			// Replaces a change at the same place, which may bring back the colour before.
			line->colour[last] = *colour;
			if(last && line->colour[last - 1] == *colour)
				--line->count;
		}
		else if(line->colour[last] != *colour)
		{
			line->start[line->count] = byte(at);
			line->colour[line->count] = *colour;
			++line->count;
		}
	}
	*next = i;
	return true;
}

void eUla::PaintBorder(int v, const eBorderLine& line)
{
	byte* row = screen + v * WIDTH;
	if(line.count == 1 && IsPaperLine(v))
	{
		// The usual paper line: both sides in one colour, eight bytes at a time.
		const std::uint64_t c = line.colour[0] * EVERY_BYTE;
		for(int x = 0; x < 2 * SIDE_TACTS; x += 8)
		{
			std::memcpy(row + x, &c, 8);
			std::memcpy(row + WIDTH - 2 * SIDE_TACTS + x, &c, 8);
		}
		return;
	}
	line.Stretches(IsPaperLine(v), [row](int x, int end, byte c) { std::memset(row + x, c, size_t(end - x)); });
}
