/*
 * Keeps requests first in, first out; every change to the queue must also refresh
 * requests_waiting, which RequestsWaiting() reads instead.
 */
#include "base/Request.h"

#include <deque>
#include <utility>

namespace
{
std::deque<eRequest>& Queue()
{
	// Built on first use, whatever the order of static construction.
	static std::deque<eRequest> queue;
	return queue;
}
} // namespace

void PostRequest(eRequest request)
{
	Queue().push_back(std::move(request));
	requests_waiting = unsigned(Queue().size());
}

bool TakeRequest(eRequest* request)
{
	if(Queue().empty())
		return false;
	*request = std::move(Queue().front());
	Queue().pop_front();
	requests_waiting = unsigned(Queue().size());
	return true;
}

void DropRequests()
{
	Queue().clear();
	requests_waiting = 0;
}
