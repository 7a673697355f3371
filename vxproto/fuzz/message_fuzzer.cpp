// libFuzzer target of the message readers: the first byte picks the class (commands, results,
// notices and items of every family, in table order, modulo their count), the rest is the
// message text. Any text either fails with an error or reads into a message whose written form
// reads back and writes the same again.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

#include "vxproto/cmd_index.h"

namespace {

template <class M>
void readWriteRead(const Json &text) {
  M first;
  try {
    first = M::fromJson(text);
  } catch (const std::exception &) {
    return;  // refused: the error names the class and the key
  }
  const Json written = first.toJson();
  (void)written.dump();
  if (M::fromJson(written).toJson() != written) std::abort();
}

const std::vector<std::function<void(const Json &)>> &readers() {
  static const std::vector<std::function<void(const Json &)>> all = [] {
    std::vector<std::function<void(const Json &)>> out;
    WireFamilies::each([&]<class F>() {
      F::Cmds::each([&]<class C>() {
        out.push_back(readWriteRead<C>);
        out.push_back(readWriteRead<typename C::Result>);
      });
      F::Notis::each([&]<class N>() { out.push_back(readWriteRead<N>); });
      F::Items::each([&]<class I>() { out.push_back(readWriteRead<I>); });
    });
    return out;
  }();
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const auto &all = readers();
  Json text;
  try {
    text = wireParse(std::string_view(reinterpret_cast<const char *>(data) + 1, size - 1));
  } catch (const WireError &) {
    return 0;
  }
  all[data[0] % all.size()](text);
  return 0;
}
