#pragma once
// The keys of the escape sequences a terminal sends that its terminfo entry does not
// name: xterm's modified cursor and function keys (ESC [ 1 ; 5 D is Ctrl+Left), the VT
// editing keys (ESC [ 3 ~ is Del), the VT keypad in its application mode (ESC O M is the
// keypad's Enter, ESC O p to ESC O y its digits) and the Linux console's F1 to F5
// (ESC [ [ A to E). They are decoded the same under every TERM, so that a terminal and
// a TERM that do not quite match still give the keys that were pressed.

#include <string_view>

#include "keys/key.h"

namespace zolt {

// The key of a complete sequence: `introducer` '[' (CSI) or 'O' (SS3), the parameter and
// intermediate bytes between it and the final byte (0x20 to 0x3F, and a leading '[' for
// the Linux console's function keys), and the final byte (0x40 to 0x7E). A sequence the
// table does not know is the key without a character (extended_code::unnamed).
Key key_of_escape_sequence(char introducer, std::string_view parameters, char final_byte);

}  // namespace zolt
