// libFuzzer target: any bytes either fail to load with an error or load into a document that
// answers every query and writes a text that loads back the same; the tree reader and writer
// agree with the text ones byte for byte; the text read with its long lists of ids taken out first
// reads the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char *>(data), size);
  // Past 64 KB the reader takes the long lists of ids out of the text before the parse: the
  // same note with spaces after it past that size reads the same, or fails the same.
  std::string padded(bytes);
  padded.append(size_t(80) << 10, ' ');
  VxeDoc doc;
  try {
    doc.loadStored(bytes);
  } catch (const std::runtime_error &) {
    try {
      VxeDoc().loadStored(padded);
    } catch (const std::runtime_error &) {
      return 0;
    }
    std::abort();
  }
  {
    VxeDoc far;
    far.loadStored(padded);
    if (far.storedText(true) != doc.storedText(true)) std::abort();
  }
  int total = doc.totalLength();
  for (int pos = -1; pos <= total + 1; pos += 1 + total / 16) {
    if (std::optional<LinePos> p = doc.lineByPos(pos); p && p->offset > p->line->length()) std::abort();
  }
  // Every line the positions reach is found again at its own offset.
  doc.root()->lineVisit(
      [&](VxeLine *l) {
        std::optional<LinePos> p = l->textCounted() ? doc.lineByPos(l->docOffset()) : std::nullopt;
        if (l->textCounted() && (!p || p->line != l || p->offset != 0)) std::abort();
        return true;
      },
      {.foldingSkip = true});
  doc.toPlainText();
  doc.toIndentText(true);
  doc.root()->lineVisit([](VxeLine *l) {
    l->contentCut(0, l->length() / 2);
    l->docOffset();
    l->lineNext(true, true);
    l->linePrevious(true, true);
    return true;
  });
  std::string saved = doc.storedText(true);
  if (doc.jsonGetRoot(true).dump() != saved) std::abort();
  VxeDoc again;
  again.loadStored(saved);
  if (again.storedText(true) != saved) std::abort();
  VxeDoc tree;
  tree.initRoot(Json::parse(saved));
  if (tree.storedText(true) != saved) std::abort();
  // Fresh ids after the highest ones read must load again too: a new line and a character.
  try {
    VxeLine *fresh = again.root()->lineAdd(true);
    fresh->addObjs(0, Content{CNode("x")}, true);
  } catch (const std::runtime_error &) {
    return 0;  // the note's ids are used up: the edit is refused, the note stays loadable
  }
  VxeDoc third;
  third.loadStored(again.storedText(true));
  return 0;
}
