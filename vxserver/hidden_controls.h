#pragma once
// Characters that a text shown to other people must not carry: control characters (C0, DEL,
// C1), which a log or a terminal acts on, and the Unicode direction controls, which make a
// shown text read otherwise than it is ("f\u202Egpj.exe" shows as "fexe.jpg").
#include <string_view>

namespace vxserver {

/// True when the UTF-8 text `s` holds a control character or a direction control (U+061C,
/// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069).
bool hasHiddenControls(std::string_view s);

}  // namespace vxserver
