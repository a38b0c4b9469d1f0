#pragma once
// eLoadError: why a file could not be loaded or stored, as one line for the user. Every
// loader (tape, disk and snapshot images, the file types, the handler) takes a pointer to
// one, which may be null when the caller does not want the reason; Fail() fills it and
// returns false, so a loader can `return Fail(why, "...", ...);`. The reason says what is
// wrong with the file, not which file: the caller that reports it adds the name.

#include <cstdarg>
#include <cstdio>
#include <string>

struct eLoadError
{
	std::string text;

	bool Empty() const { return text.empty(); }
	const char* c_str() const { return text.c_str(); }
};

// Stores a printf-formatted reason in `why` (when given) and returns false.
inline bool Fail(eLoadError* why, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline bool Fail(eLoadError* why, const char* format, ...)
{
	if(why)
	{
		// Reasons may hold whole paths: the text takes what it needs.
		va_list args, again;
		va_start(args, format);
		va_copy(again, args);
		const int n = std::vsnprintf(nullptr, 0, format, args);
		std::string text(n > 0 ? size_t(n) : 0, '\0');
		if(n > 0)
			std::vsnprintf(text.data(), text.size() + 1, format, again);
		va_end(again);
		va_end(args);
		why->text = std::move(text);
	}
	return false;
}
