// Imports any bytes as pasted HTML: the import either refuses them with an error or gives
// lines, and those lines paste into a note, whose stored form then loads again.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "cobase/cl.h"
#include "html2vx/html_paste.h"
#include "vxdoc/core/doc.h"

namespace {

// The import's developer lines and the unknown elements it reports would cost more than the
// import itself; nobody reads them here.
class QuietCl : public Cl {
 public:
  bool debugShown() const override { return false; }

 protected:
  void writeConsole(const QByteArray &) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QuietCl quiet;
  VxeDoc doc;
  doc.initRoot(
      Json::parse(R"({"u": 1, "a": {"p": 1}, "c": [""], "l": [{"u": 2, "a": {"p": 1}, "c": ["ab"]}]})"));
  const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  try {
    htmlPaste(doc, 1, html);
  } catch (const std::exception &) {
    return 0;  // refused: the caller pastes the plain text instead
  }
  const std::string stored = doc.storedText(true);
  VxeDoc again;
  again.loadStored(stored);
  if (again.storedText(true) != stored) __builtin_trap();
  return 0;
}
