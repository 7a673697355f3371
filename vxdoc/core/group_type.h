#pragma once
// How a group line shows its children (attribute "t"), and the heading kind of a group parent
// (attribute "doc").
#include <string>
#include <string_view>

class GroupType {
 public:
  std::string key;
  std::string name;
  bool known = false;

  static const GroupType general, list, num, bullet;  // "", "list", "num", "bullet"
  /// The known kind of `key`, or a new kind named "unknown" carrying the key.
  static GroupType fromStr(std::string_view key);

  bool operator==(const GroupType &o) const { return key == o.key; }
};

/// The result of indenting or outdenting the lines of a selection: the selection to set after.
struct VxeTextRange {
  int start = 0;
  int end = 0;
};
