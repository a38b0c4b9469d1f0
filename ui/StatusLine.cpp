#include "ui/StatusLine.h"

#include <algorithm>
#include <vector>

#include "base/Report.h"
#include "ui/Desktop.h"
#include "ui/Font.h"
#include "ui/Screen.h"

namespace xUi
{
namespace
{
constexpr int MARGIN = 2;   // around the text, in pixels
constexpr int BAR_HEIGHT = 3; // the progress bar under the last line
inline constexpr eRGBAColor COLOR_STATUS = 0x08302020;		// dark, hides the picture
inline constexpr eRGBAColor COLOR_STATUS_ERROR = 0x08000080; // dark red for failures
inline constexpr eRGBAColor COLOR_BAR = 0x0800C0C0;			// yellow

// One line of text broken into rows of at most `chars` glyphs: at the last space that
// fits, else (a long path) right at the edge.
void Wrap(const std::string& line, size_t chars, std::vector<std::string>* rows)
{
	size_t from = 0;
	while(line.size() - from > chars)
	{
		const size_t space = line.rfind(' ', from + chars);
		const bool at_space = space != std::string::npos && space > from;
		const size_t end = at_space ? space : from + chars;
		rows->push_back(line.substr(from, end - from));
		from = at_space ? end + 1 : end;
	}
	rows->push_back(line.substr(from));
}

// The rows of a text: its lines, each wrapped to the width, at most MAX_LINES; a text that
// needs more keeps its last rows, where the reason is, the first of them marked as cut.
std::vector<std::string> Lines(const std::string& text, int chars)
{
	std::vector<std::string> rows;
	const size_t width = size_t(std::max(chars, 3));
	for(size_t from = 0;;)
	{
		const size_t nl = text.find('\n', from);
		Wrap(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from), width, &rows);
		if(nl == std::string::npos)
			break;
		from = nl + 1;
	}
	if(rows.size() > size_t(eStatusLine::MAX_LINES))
	{
		rows.erase(rows.begin(), rows.end() - eStatusLine::MAX_LINES);
		std::string& first = rows.front();
		first = ".." + first.substr(std::min(first.size(), size_t(2)));
	}
	return rows;
}
} // namespace

// Taking over the current serial marks an earlier message as already seen.
eStatusLine::eStatusLine() : message_serial(LastReport().serial) {}

eStatusLine::~eStatusLine()
{
	Clear();
}

void eStatusLine::State(const char* text, int per_mille)
{
	state_text = text ? text : "";
	state_progress = per_mille < 0 ? NO_PROGRESS : std::min(per_mille, 1000);
}

// The text due now and its bar. A message's time is read off the clock only until it ends.
const char* eStatusLine::Due(int* per_mille, bool* error)
{
	const eReport& report = LastReport();
	if(report.serial != message_serial)
	{
		message_serial = report.serial;
		message_until = eDesktop::Now() + (report.error ? ERROR_US : MESSAGE_US);
		message_due = report.serial != 0;
	}
	if(message_due && eDesktop::Now() < message_until)
	{
		*per_mille = NO_PROGRESS;
		*error = report.error;
		return report.text;
	}
	message_due = false;
	*per_mille = state_text.empty() ? NO_PROGRESS : state_progress;
	*error = false;
	return state_text.c_str();
}

void eStatusLine::Update()
{
	int per_mille = NO_PROGRESS;
	bool error = false;
	const char* text = Due(&per_mille, &error);
	if(drawn_text == text && per_mille == drawn_progress && error == drawn_error)
		return;
	Clear();
	if(*text)
		Draw(text, per_mille, error);
}

void eStatusLine::Clear()
{
	DrawRect(drawn_area, COLOR_TRANSPARENT);
	drawn_area = {};
	drawn_text.clear();
	drawn_progress = NO_PROGRESS;
	drawn_error = false;
}

void eStatusLine::Draw(const std::string& text, int per_mille, bool error)
{
	const auto [w, h] = FontSize();
	const int chars = w > 0 ? (WIDTH - 2 * MARGIN) / w : 0;
	const std::vector<std::string> lines = Lines(text, chars);
	const int bar = per_mille >= 0 ? BAR_HEIGHT + 1 : 0;
	const int height = int(lines.size()) * (h + 1) + bar + 2 * MARGIN - 1;
	drawn_area = {0, HEIGHT - height, WIDTH, HEIGHT};
	DrawRect(drawn_area, error ? COLOR_STATUS_ERROR : COLOR_STATUS);
	int y = drawn_area.top + MARGIN;
	for(const std::string& line : lines)
	{
		DrawText({MARGIN, y, WIDTH - MARGIN, y + h}, line.c_str());
		y += h + 1;
	}
	if(per_mille >= 0)
	{
		const int full = WIDTH - 2 * MARGIN;
		DrawRect({MARGIN, y, MARGIN + full * per_mille / 1000, y + BAR_HEIGHT}, COLOR_BAR);
	}
	drawn_text = text;
	drawn_progress = per_mille;
	drawn_error = error;
}
} // namespace xUi
