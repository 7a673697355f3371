#pragma once
// The code highlighter: highlight.js (grammars, tokenizer, relevance scoring), bundled at build
// time into one script of the editor's resources and run in a JavaScript engine of its own.
// Results are kept by text, so a line view built again, or a cell detected again, costs a hash
// lookup.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

/// One node of a highlighted text: its class ("" none) and either its text or its children.
struct HlNode {
  QString cls;
  QString text;
  std::vector<HlNode> children;
  bool operator==(const HlNode &) const = default;
};

struct HlResult {
  std::vector<HlNode> nodes;
  int relevance = 0;
  bool illegal = false;  // met illegal text (only when illegal text is not ignored)
};

class Highlighter {
 public:
  /// Loads the bundle from the resources. Throws std::runtime_error when it is missing or fails.
  Highlighter();
  ~Highlighter();
  Highlighter(const Highlighter &) = delete;
  Highlighter &operator=(const Highlighter &) = delete;

  /// The registered names in registration order.
  const QStringList &languages() const;
  bool hasLanguage(const QString &name) const;

  /// The node tree of `text` in the language; it holds the text whole, in order. Illegal text is
  /// shown as plain text, or, with `ignoreIllegals` off, stops the pass with relevance 0. Throws
  /// std::invalid_argument for an unregistered language.
  HlResult highlight(const QString &text, const QString &language, bool ignoreIllegals = true);
  /// The registered language automatic detection finds for `text`; none when no language scores.
  std::optional<QString> detect(const QString &text);

  /// How many times the engine ran, for telling cached answers apart.
  int engineCalls() const;

 private:
  struct Engine;
  std::unique_ptr<Engine> e_;
};
