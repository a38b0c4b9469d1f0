#pragma once
// eUla: the picture. (Placeholder until the beam renderer lands: it keeps the interface the
// processor uses — BeamTact and UpdateRay — and draws nothing.)

#include "machine/Device.h"
#include "machine/Memory.h"

class eUla : public eDevice
{
public:
	explicit eUla(eMemory* memory) : memory(memory) {}

	// The picture is complete up to this frame-relative T-state.
	int BeamTact() const { return beam_tact; }
	// Draws from the beam position up to `tact`.
	void UpdateRay(int tact)
	{
		if(tact > beam_tact)
			beam_tact = tact;
	}
	void FrameUpdate() override { beam_tact = 0; }
	dword PortAccess() const override { return 0; }

private:
	eMemory* memory;
	int beam_tact = 0;
};
