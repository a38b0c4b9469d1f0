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

std::vector<std::string> Lines(const std::string& text)
{
	std::vector<std::string> lines;
	size_t from = 0;
	while(lines.size() < size_t(eStatusLine::MAX_LINES))
	{
		const size_t nl = text.find('\n', from);
		lines.push_back(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
		if(nl == std::string::npos)
			break;
		from = nl + 1;
	}
	return lines;
}

// The end of `line` that fits into `chars` glyphs, with ".." in front when it was cut.
std::string FitFromLeft(const std::string& line, int chars)
{
	if(int(line.size()) <= chars)
		return line;
	if(chars <= 2)
		return line.substr(line.size() - size_t(std::max(chars, 0)));
	return ".." + line.substr(line.size() - size_t(chars - 2));
}
} // namespace

eStatusLine::eStatusLine() : message_serial(LastReport().serial) {}

void eStatusLine::State(const char* text, int per_mille)
{
	state_text = text ? text : "";
	state_progress = per_mille < 0 ? NO_PROGRESS : std::min(per_mille, 1000);
}

void eStatusLine::Due(std::string* text, int* per_mille, bool* error)
{
	const eReport& report = LastReport();
	const long long now = eDesktop::Now();
	if(report.serial != message_serial)
	{
		message_serial = report.serial;
		message_until = now + MESSAGE_US;
	}
	if(report.serial && now < message_until)
	{
		*text = report.text;
		*per_mille = NO_PROGRESS;
		*error = report.error;
		return;
	}
	*text = state_text;
	*per_mille = state_text.empty() ? NO_PROGRESS : state_progress;
	*error = false;
}

void eStatusLine::Update()
{
	std::string text;
	int per_mille = NO_PROGRESS;
	bool error = false;
	Due(&text, &per_mille, &error);
	if(text == drawn_text && per_mille == drawn_progress && error == drawn_error)
		return;
	Clear();
	if(!text.empty())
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
	const std::vector<std::string> lines = Lines(text);
	const int chars = w > 0 ? (WIDTH - 2 * MARGIN) / w : 0;
	const int bar = per_mille >= 0 ? BAR_HEIGHT + 1 : 0;
	const int height = int(lines.size()) * (h + 1) + bar + 2 * MARGIN - 1;
	drawn_area = {0, HEIGHT - height, WIDTH, HEIGHT};
	DrawRect(drawn_area, error ? COLOR_STATUS_ERROR : COLOR_STATUS);
	int y = drawn_area.top + MARGIN;
	for(const std::string& line : lines)
	{
		DrawText({MARGIN, y, WIDTH - MARGIN, y + h}, FitFromLeft(line, chars).c_str());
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
