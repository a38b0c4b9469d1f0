/*
 * Tracks the handler constructed last and forgets it when it is destroyed.
 */
#include "platform/Handler.h"

namespace xPlatform
{
namespace
{
eHandler* current = nullptr;
}

eHandler::eHandler()
{
	current = this;
}

eHandler::~eHandler()
{
	if(current == this)
		current = nullptr;
}

eHandler* Handler()
{
	return current;
}
} // namespace xPlatform
