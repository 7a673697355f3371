#include "vxserver/hidden_controls.h"

namespace vxserver {

bool hasHiddenControls(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) return true;
    const auto next = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
    // C1 controls: U+0080 to U+009F, encoded C2 80 to C2 9F.
    if (c == 0xc2 && next(1) >= 0x80 && next(1) <= 0x9f) return true;
    // U+061C arabic letter mark: D8 9C.
    if (c == 0xd8 && next(1) == 0x9c) return true;
    if (c == 0xe2) {
      const unsigned char b1 = next(1), b2 = next(2);
      // U+200E, U+200F: E2 80 8E/8F; U+202A to U+202E: E2 80 AA to AE; U+2066 to U+2069: E2 81 A6 to A9.
      if (b1 == 0x80 && (b2 == 0x8e || b2 == 0x8f || (b2 >= 0xaa && b2 <= 0xae))) return true;
      if (b1 == 0x81 && b2 >= 0xa6 && b2 <= 0xa9) return true;
    }
  }
  return false;
}

}  // namespace vxserver
