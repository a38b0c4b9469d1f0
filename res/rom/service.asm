; Zorvexa service ROM: the ROM a 128K reset starts in.
;
; It shows a boot menu of three systems and starts the one chosen:
;
;     TR-DOS        the Beta Disk system, entered as a reset into TR-DOS would enter it
;     128 BASIC     the 128K editor ROM
;     48 BASIC      the 48K BASIC ROM
;
; Keys: 7 or CAPS SHIFT+7 (cursor up) or Q move the selection up, 6 or CAPS SHIFT+6
; (cursor down) or A move it down; ENTER starts the system. A Kempston joystick does the
; same with up, down and fire. The selection wraps round. A key acts once when pressed;
; held, a direction repeats after REPEAT_FIRST frames and then every REPEAT_NEXT frames.
; Keys already held when the menu appears act only after they have been released.
;
; The ROM depends on nothing but itself: it clears the screen and attributes, sets the
; border, keeps its stack and variables in RAM page 5 and calls no other ROM.
;
; On entry (a 128K reset) the processor runs at 0000h with interrupts disabled; slot 0
; shows this ROM, slot 1 RAM page 5 (the screen), slot 2 RAM page 2, slot 3 RAM page 0.
; Interrupts (IM 1, handler at 0038h below) serve only to wait for the next frame.
;
; How a system is reached. Port 7FFD bit 4 chooses a ROM within a pair: this ROM and
; TR-DOS form one pair, the 128K editor and 48K BASIC the other. The only way from one
; pair to the other is the TR-DOS switch of the Beta Disk interface: whenever an
; instruction is fetched at 4000h or above while TR-DOS is paged in, 48K BASIC is paged
; in instead. So the code that writes the port must run from RAM, where a change of ROM
; cannot pull the next instruction from under it; it is copied to the end of RAM page 0
; (TRAMPOLINE, FFF0h-FFFFh), and with BC = 7FFDh and A = 10h:
;
;   128 BASIC, 48 BASIC (enter at FFF0h, E = final 7FFDh value):
;     FFF0h  OUT (C),A   7FFDh = 10h: TR-DOS in slot 0
;     FFF2h  LD A,E      fetched from RAM with TR-DOS in: the switch brings in 48K BASIC,
;                        and with it the pair 128K editor / 48K BASIC
;     FFF3h  OUT (C),A   E = 00h: 128K editor; E = 30h: 48K BASIC (bit 5 is the paging
;                        lock a real 128 sets in its 48K mode: 7FFDh is then fixed)
;     FFF5h  JP 0000h    into the chosen ROM's reset entry
;
;   TR-DOS (enter at FFFEh):
;     FFFEh  OUT (C),A   7FFDh = 10h: TR-DOS in slot 0. The instruction fills the last
;                        two bytes of memory, so PC wraps to 0000h: the next fetch is
;                        below 4000h and comes from TR-DOS, which the switch leaves in.
;                        A JP after the OUT would be fetched from RAM and bring in 48K
;                        BASIC instead.
;
; Every path keeps RAM page 0 in slot 3 and the normal screen (7FFDh bits 0-3 are 0),
; and leaves with interrupts disabled, IM 0 and I = 0, as a reset would.

PORT_7FFD	EQU 7FFDh
PORT_ULA	EQU 0FEh	; write: border; read: keyboard, the high address byte selects half-rows
PORT_KEMPSTON	EQU 1Fh

SCREEN		EQU 4000h
SCREEN_SIZE	EQU 1800h
ATTRS		EQU 5800h
ATTRS_SIZE	EQU 300h
VARS		EQU 5B00h	; the menu's variables, just above the attributes
STACK_TOP	EQU 8000h	; the stack grows down from the top of RAM page 5

selected	EQU VARS	; the chosen line, 0 to MENU_LINES - 1
held		EQU VARS + 1	; KEY_ bits read in the last frame
delay		EQU VARS + 2	; frames until a held direction repeats

TRAMPOLINE	EQU 0FFF0h	; where the paging code runs, the last 16 bytes of RAM page 0

BORDER		EQU 1		; blue
ATTR_PLAIN	EQU 0Fh		; white ink on blue paper
ATTR_CHOSEN	EQU 70h		; black ink on bright yellow paper: the selection bar

MENU_LINES	EQU 3
MENU_ROW	EQU 10		; character row of the first line; the lines are two rows apart
BAR_COL		EQU 10		; the selection bar covers BAR_WIDTH columns from BAR_COL
BAR_WIDTH	EQU 12
TEXT_COL	EQU 11

REPEAT_FIRST	EQU 20
REPEAT_NEXT	EQU 6

KEY_UP		EQU 1
KEY_DOWN	EQU 2
KEY_GO		EQU 4

	ORG 0

reset:
	DI
	LD SP,STACK_TOP
	JP start

	DS 38h - $, 0FFh

; IM 1 interrupt, once a frame. It only ends the HALT in wait_frame, the one place where
; interrupts are enabled.
frame_tick:
	RET

	DS 66h - $, 0FFh

nmi:
	RETN

start:
	IM 1
	XOR A
	LD BC,PORT_7FFD
	OUT (C),A		; normal screen, RAM page 0; this ROM stays (bit 4 = 0)
	LD A,BORDER
	OUT (PORT_ULA),A
	LD HL,SCREEN
	LD BC,SCREEN_SIZE
	XOR A
	CALL fill
	LD HL,ATTRS
	LD BC,ATTRS_SIZE
	LD A,ATTR_PLAIN
	CALL fill
	CALL draw_menu
	XOR A
	LD (selected),A
	CALL show_selection
	CALL read_keys
	LD (held),A		; a key held through the reset must be released first

main_loop:
	CALL wait_frame
	CALL read_keys
	LD HL,held
	LD B,(HL)		; B = keys of the last frame, A = keys now
	LD (HL),A
	CP B
	JR NZ,keys_changed
	OR A
	JR Z,main_loop		; nothing held
	LD HL,delay
	DEC (HL)
	JR NZ,main_loop
	LD (HL),REPEAT_NEXT
	AND KEY_UP + KEY_DOWN	; only the directions repeat
	JR act
keys_changed:
	LD C,A
	LD A,B
	CPL
	AND C			; the keys pressed since the last frame
	LD HL,delay
	LD (HL),REPEAT_FIRST
act:
	LD C,A
	AND KEY_GO
	JR NZ,launch
	LD A,(selected)
	BIT 0,C			; KEY_UP
	JR Z,act_down
	OR A
	JR NZ,act_up_wrapped
	LD A,MENU_LINES
act_up_wrapped:
	DEC A
act_down:
	BIT 1,C			; KEY_DOWN
	JR Z,act_done
	INC A
	CP MENU_LINES
	JR C,act_done
	XOR A
act_done:
	LD (selected),A
	CALL show_selection
	JR main_loop

; Starts the system of the chosen line through the code at TRAMPOLINE (see the top).
launch:
	LD HL,trampoline
	LD DE,TRAMPOLINE
	LD BC,TRAMPOLINE_SIZE
	LDIR
	XOR A
	LD I,A
	IM 0
	LD BC,PORT_7FFD
	LD A,(selected)
	OR A
	JR Z,launch_trdos
	LD E,00h		; 128 BASIC: the 128K editor
	DEC A
	JR Z,launch_basic
	LD E,30h		; 48 BASIC, locked as a 128 does
launch_basic:
	LD A,10h
	JP TRAMPOLINE
launch_trdos:
	LD A,10h
	JP TRAMPOLINE + trampoline_trdos - trampoline

; Copied to TRAMPOLINE; runs from RAM.
trampoline:
	OUT (C),A		; TR-DOS in
	LD A,E			; from RAM: 48K BASIC in, the pair 128K editor / 48K BASIC
	OUT (C),A		; the chosen ROM of that pair
	JP 0
	DS trampoline + 0Eh - $, 0
trampoline_trdos:
	OUT (C),A		; at FFFEh: TR-DOS in, then PC wraps to 0000h in TR-DOS
TRAMPOLINE_SIZE	EQU $ - trampoline

	IF TRAMPOLINE_SIZE NE 10h
	.ERROR The paging code must end exactly at FFFFh
	ENDIF

; Waits for the next frame's interrupt.
wait_frame:
	EI
	HALT
	DI
	RET

; Fills BC (at least 2) bytes from HL with A.
fill:
	LD (HL),A
	LD D,H
	LD E,L
	INC DE
	DEC BC
	LDIR			; each byte copies the one before it
	RET

; A = the KEY_ bits of the keys and joystick directions pressed now.
read_keys:
	LD HL,key_map
	LD B,KEY_MAP_SIZE
	LD E,0
read_key:
	LD A,(HL)		; the half-row goes out on the high address lines
	INC HL
	IN A,(PORT_ULA)
	CPL			; a pressed key reads as 0
	AND (HL)
	INC HL
	JR Z,read_key_next
	LD A,E
	OR (HL)
	LD E,A
read_key_next:
	INC HL
	DJNZ read_key
	XOR A
	IN A,(PORT_KEMPSTON)	; port 001Fh
	LD D,A
	AND 0E0h
	JR NZ,read_keys_done	; bits 5-7 set (FFh when nothing answers): no joystick
	LD HL,joy_map
	LD B,JOY_MAP_SIZE
read_joy:
	LD A,D
	AND (HL)
	INC HL
	JR Z,read_joy_next
	LD A,E
	OR (HL)
	LD E,A
read_joy_next:
	INC HL
	DJNZ read_joy
read_keys_done:
	LD A,E
	RET

; The keys of the menu: half-row select (high byte of port FEh), key bit in the
; half-row, KEY_ bit. CAPS SHIFT is not read, so 6 and 7 act with or without it.
key_map:
	DEFB 0EFh, 10h, KEY_DOWN	; 6
	DEFB 0EFh, 08h, KEY_UP		; 7
	DEFB 0FBh, 01h, KEY_UP		; Q
	DEFB 0FDh, 01h, KEY_DOWN	; A
	DEFB 0BFh, 01h, KEY_GO		; ENTER
KEY_MAP_SIZE	EQU ($ - key_map) / 3

; The Kempston joystick: bit of port 1Fh, KEY_ bit.
joy_map:
	DEFB 08h, KEY_UP
	DEFB 04h, KEY_DOWN
	DEFB 10h, KEY_GO
JOY_MAP_SIZE	EQU ($ - joy_map) / 2

; The menu lines: screen address of the text's first cell, attribute address of the bar,
; the text.
menu_line MACRO row, text
	DEFW SCREEN + ((row) AND 18h) * 256 + ((row) AND 7) * 32 + TEXT_COL
	DEFW ATTRS + (row) * 32 + BAR_COL
	DEFW text
	ENDM
MENU_LINE_SIZE	EQU 6

menu:
	menu_line MENU_ROW, text_trdos
	menu_line MENU_ROW + 2, text_128
	menu_line MENU_ROW + 4, text_48

text_trdos:
	DEFB "TR-DOS", 0
text_128:
	DEFB "128 BASIC", 0
text_48:
	DEFB "48 BASIC", 0

; Prints the texts of all menu lines.
draw_menu:
	LD IX,menu
	LD B,MENU_LINES
draw_menu_line:
	PUSH BC
	LD L,(IX + 0)
	LD H,(IX + 1)
	LD E,(IX + 4)
	LD D,(IX + 5)
	CALL print
	LD BC,MENU_LINE_SIZE
	ADD IX,BC
	POP BC
	DJNZ draw_menu_line
	RET

; Paints the bar of the chosen line in ATTR_CHOSEN and the others in ATTR_PLAIN.
show_selection:
	LD IX,menu
	LD A,(selected)
	LD C,A
	LD B,0
show_line:
	LD L,(IX + 2)
	LD H,(IX + 3)
	LD A,B
	CP C
	LD A,ATTR_PLAIN
	JR NZ,show_paint
	LD A,ATTR_CHOSEN
show_paint:
	LD E,BAR_WIDTH
show_cell:
	LD (HL),A
	INC HL
	DEC E
	JR NZ,show_cell
	LD DE,MENU_LINE_SIZE
	ADD IX,DE
	INC B
	LD A,B
	CP MENU_LINES
	JR C,show_line
	RET

; Prints the zero-terminated text at DE from the screen cell at HL, one 8 x 8 cell a
; character. Characters are 20h-7Fh.
print:
	LD A,(DE)
	OR A
	RET Z
	INC DE
	PUSH DE
	PUSH HL
	SUB 20h
	LD L,A
	LD H,0
	ADD HL,HL
	ADD HL,HL
	ADD HL,HL
	LD DE,font
	ADD HL,DE
	EX DE,HL		; DE = the glyph
	POP HL
	PUSH HL
	LD B,8
print_row:
	LD A,(DE)
	LD (HL),A
	INC DE
	INC H			; the next pixel row of a cell is 256 bytes on
	DJNZ print_row
	POP HL
	INC L
	POP DE
	JR print

; The glyphs 20h-7Fh of the user interface font, made by the build from its source.
font:
	INCLUDE "romfont.inc"

	IF $ GT 4000h
	.ERROR The service ROM is larger than 16384 bytes
	ENDIF
	DS 4000h - $, 0FFh
