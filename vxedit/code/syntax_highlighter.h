#pragma once
// A small syntax highlighter: per-language grammars given as data (modes with regular
// expressions, keyword tables), one tokenizer that turns a text into a tree of classed nodes,
// and detection by relevance (how much of the text looked like the language).
//
// A grammar is a list of modes tried at each place of the text; the earliest match wins, and
// among matches at the same place the first mode listed. A mode with `end` is a region (a
// comment, a string, a tag) whose own modes apply until `end`; a mode without `end` is one
// token. Identifiers outside regions are looked up in the keyword table. Class names are those
// the editor's code themes know ("keyword", "string", "comment", "title", ...).
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

/// One node of a highlighted text: its class ("" none) and either its text or its children.
struct HlNode {
  QString cls;
  QString text;
  std::vector<HlNode> children;
  bool operator==(const HlNode &) const = default;
};

struct HlMode {
  QString cls;
  QString begin;   // regular expression
  QString end;     // "": the begin match is the whole token
  /// Classes of `begin`'s capture groups, in order ("" plain); the text between them is plain.
  QStringList groups;
  /// Added to the language's score each time the mode begins.
  int relevance = 0;
  /// The region also holds the language's top-level modes and keywords (interpolation).
  bool top = false;
  std::vector<HlMode> contains;
};

struct HlGrammar {
  bool caseInsensitive = false;  // regular expressions and keywords alike
  QString ident = QStringLiteral("[A-Za-z_][A-Za-z0-9_]*");
  /// (class, words): words apart by spaces; "word|0" scores nothing (words common to many
  /// languages, or to English).
  std::vector<std::pair<QString, QString>> keywords;
  /// Top-level text no program of the language holds: detection drops the language on it.
  QString illegal;
  std::vector<HlMode> modes;
};

struct HlResult {
  std::vector<HlNode> nodes;
  int relevance = 0;
  bool illegal = false;  // met illegal text (only when illegal text is not ignored)
};

class Highlighter {
 public:
  Highlighter();
  ~Highlighter();
  Highlighter(const Highlighter &) = delete;
  Highlighter &operator=(const Highlighter &) = delete;

  /// Compiles and registers `grammar` under `name`. Throws std::invalid_argument for a regular
  /// expression that does not compile or a name registered already.
  void registerLanguage(const QString &name, const HlGrammar &grammar);
  /// The registered names in registration order.
  QStringList languages() const;
  bool hasLanguage(const QString &name) const;

  /// The node tree of `text` in the language. Illegal text is shown as plain text, or, with
  /// `ignoreIllegals` off, stops the pass with relevance 0. Throws std::invalid_argument for an
  /// unregistered language.
  HlResult highlight(const QString &text, const QString &language, bool ignoreIllegals = true) const;
  /// The registered language that scores highest on `text` without meeting illegal text (the
  /// earlier registered on a tie); none when no language scores above 0.
  std::optional<QString> detect(const QString &text) const;

 private:
  struct Language;
  std::vector<std::unique_ptr<Language>> languages_;
};
