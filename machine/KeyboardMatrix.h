#pragma once
// eKeyboard: the 40 keys of the Spectrum as the ULA sees them, an 8 x 5 matrix read through
// port FE. Each half-row of five keys is one byte, bit clear = key pressed; half-row r is
// read while address line A(8 + r) is 0, so IN from FDFE reads A S D F G and IN from 00FE
// reads all eight half-rows ANDed together.
//
// Keys are characters: 'A'-'Z', '0'-'9', and 'c' CAPS SHIFT, 's' SYMBOL SHIFT, 'e' ENTER,
// ' ' SPACE. The two shift keys follow the flags of every key event (shift = CAPS SHIFT,
// alt = SYMBOL SHIFT), so OnKey(0, true, true, ...) presses CAPS SHIFT alone and releasing
// a key without its flags releases the shift with it.
//
// A read sets bits 5 and 7 and clears bit 6; the tape recorder reads the port after the
// keyboard and puts the EAR input into bit 6. Programs poll the port far more often than
// keys change, so the answer for each of the 256 high bytes is kept ready and made again
// on every change of a key.

#include "board/Device.h"

class eKeyboard final : public eDevice
{
public:
	static constexpr int HALF_ROWS = 8;

	eKeyboard() { Reset(); }
	void Init() override { Reset(); }
	void Reset() override;
	bool DecodeRead(word port) const override { return !(port & 1); }
	void PortRead(word port, byte* value, int /*tact*/) override { *value = by_high[port >> 8]; }
	dword PortAccess() const override { return PORT_READ; }
	ePortReader Reader() const override { return &ReaderOf<eKeyboard>; }
	const byte* ReadTable() const override { return by_high; }

	void OnKey(char key, bool down, bool shift, bool ctrl, bool alt);

private:
	void SetKey(int index, bool down);
	void RowsChanged();

	byte rows[HALF_ROWS];
	byte by_high[256]; // the port's value by its high byte: 0xBF AND the half-rows it selects
};
