/*
 * Answers reads from the script and logs them in the same list as writes, so that Only can pick
 * out one kind in order of access.
 */
#include "tests/support/PortProbe.h"

namespace xTest
{
void ePortProbe::PortRead(word port, byte* value, int tact)
{
	*value = next < script.size() ? script[next++] : answer;
	accesses.push_back({port, *value, tact, true});
}

void ePortProbe::Start(const std::vector<byte>& values)
{
	accesses.clear();
	script = values;
	next = 0;
}

std::vector<ePortProbe::eAccess> ePortProbe::Only(bool read) const
{
	std::vector<eAccess> found;
	for(const eAccess& a : accesses)
		if(a.read == read)
			found.push_back(a);
	return found;
}
} // namespace xTest
