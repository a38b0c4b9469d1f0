#pragma once
// ePortProbe: a device that records every port access it decodes, with the value and the
// T-state it came with. It decodes every read and answers it with the next value of its
// script, else with `answer`; it decodes the writes whose port matches `write_match` in the
// bits of `write_mask` (by default every write).

#include <cstddef>
#include <vector>

#include "board/Device.h"

namespace xTest
{
class ePortProbe : public eDevice
{
public:
	struct eAccess
	{
		word port;
		byte value;
		int tact;
		bool read;
	};

	explicit ePortProbe(word write_mask = 0, word write_match = 0) : write_mask(write_mask), write_match(write_match) {}

	dword PortAccess() const override { return PORT_READ | PORT_WRITE; }
	bool DecodeRead(word) const override { return true; }
	bool DecodeWrite(word port) const override { return (port & write_mask) == write_match; }
	void PortRead(word port, byte* value, int tact) override;
	void PortWrite(word port, byte value, int tact) override { accesses.push_back({port, value, tact, false}); }

	// Forgets the accesses; the reads from now on are answered with `values` in turn.
	void Start(const std::vector<byte>& values = {});
	std::vector<eAccess> Reads() const { return Only(true); }
	std::vector<eAccess> Writes() const { return Only(false); }

	std::vector<eAccess> accesses;
	byte answer = 0xFF;

private:
	std::vector<eAccess> Only(bool read) const;

	word write_mask, write_match;
	std::vector<byte> script;
	size_t next = 0;
};
} // namespace xTest
