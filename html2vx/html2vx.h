#pragma once
// HTML import: pasted HTML parsed with gumbo and turned into lines of a private scratch
// document: text runs with style markers, links, tables (version-2 grids) and line breaks.
// A fixed vocabulary of elements and CSS properties has an effect; anything else at most a log
// line. `htmlPaste` (html_paste.h) puts the lines into a real document as one undo step.
#include <QString>
#include <memory>

class VxeDoc;
class VxeLine;

class Html2vx {
 public:
  Html2vx();
  ~Html2vx();
  Html2vx(const Html2vx &) = delete;
  Html2vx &operator=(const Html2vx &) = delete;

  /// Imports `html`; the scratch root, whose children are the imported lines (at least one).
  /// Throws std::runtime_error when the HTML holds what the import refuses: an element of the
  /// head outside "style", "script" and "title", an "a" without "href" or without content, a
  /// colour or display declaration that does not read.
  VxeLine *parseStr(const QString &html);
  /// The parsed HTML held a "table" element.
  bool hadTable() const;

 private:
  class Walk;
  std::unique_ptr<VxeDoc> scratch_;
  bool hadTable_ = false;
};
