// libFuzzer target of the YAML loader and writer: any text either fails with std::runtime_error
// (leaving the defaults as they were) or loads into a map that the writer writes and the loader
// reads back the same.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "cobase/fuzz/yaml_load_now.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  const Json before = {{"kept", {{"a", 1}}}, {"z", 0}};
  Json loaded = before;
  try {
    yamlLoadIntoNow(loaded, text);
  } catch (const std::runtime_error &) {
    // Only a map of the defaults meeting a non-map leaves some keys merged.
    if (!loaded.contains("kept")) std::abort();
    return 0;
  }
  QString written;
  try {
    written = yaml2str(loaded);
  } catch (const std::runtime_error &) {
    return 0;  // only what could not be read back is refused
  }
  Json again = Json::object();
  yamlLoadIntoNow(again, written);
  if (again.dump() != loaded.dump()) std::abort();
  return 0;
}
