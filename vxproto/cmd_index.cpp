#include "vxproto/cmd_index.h"

const std::vector<CmdIndexEntry> &cmdIndex() {
  static const std::vector<CmdIndexEntry> index = [] {
    std::vector<CmdIndexEntry> v;
    WireFamilies::each([&v]<class F>() {
      F::Cmds::each([&v]<class C>() { v.push_back({F::kName, C::kType, C::kName, C::Result::kName}); });
    });
    return v;
  }();
  return index;
}

const std::vector<NotiIndexEntry> &notiIndex() {
  static const std::vector<NotiIndexEntry> index = [] {
    std::vector<NotiIndexEntry> v;
    WireFamilies::each([&v]<class F>() {
      F::Notis::each([&v]<class N>() { v.push_back({F::kName, N::kType, N::kName}); });
    });
    return v;
  }();
  return index;
}

const CmdIndexEntry *cmdFind(std::string_view type) {
  for (const CmdIndexEntry &e : cmdIndex())
    if (e.type == type) return &e;
  return nullptr;
}
