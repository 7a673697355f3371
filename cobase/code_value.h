#pragma once
// The shape every short text code shares: the protocol's data kinds, note kinds, classes,
// actions, link kinds and access levels, the note display keys, the list modes of the settings.
//
// A code is the same code as another only when both are the same object: the listed constants
// are process-wide singletons, `fromStr` resolves a text to its constant, and a text that no
// constant holds becomes a fresh unknown code that keeps its text (so it is written back as it
// came) and equals nothing else, not even another unknown code made from the same text.
// Copies of one code share its identity.
#include <QHash>
#include <QString>

#include <memory>
#include <span>

struct CodeNode {
  QString code;
  bool known = false;
};

template <class Self>
class CodeValue {
 public:
  // No code at all: the empty text, unknown, equal to nothing.
  CodeValue() = default;

  const QString &code() const { return node_ ? node_->code : emptyText(); }
  bool known() const { return node_ && node_->known; }

  friend bool operator==(const Self &a, const Self &b) { return a.node_ && a.node_ == b.node_; }

  // The constant whose code is `text`, else a new unknown code holding `text`. Never fails.
  // The lookup table is built on the first call from `Self::listed()` (in table order, so a
  // repeated text would resolve to its first constant) and kept for the life of the process.
  static Self fromStr(const QString &text) {
    static const QHash<QString, const Self *> byCode = [] {
      QHash<QString, const Self *> h;
      for (const Self *c : Self::listed()) {
        if (!h.contains(c->code())) h.insert(c->code(), c);
      }
      return h;
    }();
    if (const Self *c = byCode.value(text)) return *c;
    return make(text, false);
  }
  static Self of(const char *text) { return fromStr(QString::fromLatin1(text)); }

 protected:
  static Self make(const QString &text, bool known) {
    Self s;
    s.node_ = std::make_shared<const CodeNode>(CodeNode{text, known});
    return s;
  }

 private:
  static const QString &emptyText() {
    static const QString empty;
    return empty;
  }

  std::shared_ptr<const CodeNode> node_;
};
