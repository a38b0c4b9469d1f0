#pragma once
// Messages for the user. The handheld's user never sees standard error, so every message
// also goes to the status line that the user interface draws over the picture for a
// couple of seconds:
//   ReportError("cannot open %s: %s", name, why.c_str());  // stderr ("zorvexa: ...") and status line
//   ReportNotice("state saved");                           // status line only
// The newest message wins; its serial number tells a drawer that a new one arrived.
// Everything runs on the main thread (the audio thread never reports).

struct eReport
{
	// Room for a reason that names two paths of the longest length the system allows.
	static constexpr int TEXT_SIZE = 2 * 4096 + 512;
	char text[TEXT_SIZE] = {};
	unsigned serial = 0; // 0 until the first message
	bool error = false;
};

void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportNotice(const char* format, ...) __attribute__((format(printf, 1, 2)));
const eReport& LastReport();
