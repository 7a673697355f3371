#pragma once
// Code highlighting: the process-wide highlighter with the code languages, the detection that
// code cells and pasted code boxes use, the two colour themes and code2span, which turns one
// line of a code cell into the coloured span its line view shows.
#include <QRgb>
#include <QStringList>
#include <optional>

#include "vxedit/code/highlighter.h"
#include "vxedit/lines/span.h"

class VxeLine;
class VxeLineUi;

/// The one highlighter of the process, made on first use (and deleted with the application
/// object, which its engine must not outlive) with its 16 languages: "dart",
/// "javascript", "python", "java", "cpp", "go", "lua", "json", "swift", "sql", "markdown", "bash",
/// "rust", "xml", "yaml", "php".
Highlighter &myHighlight();

/// The registered languages' names, known without loading the highlighter.
const QStringList &codeLanguages();

/// Detection reads this many characters at most: its cost grows much faster than the text.
constexpr int kCodeDetectChars = 2048;
/// A longer line stays plain: one line of this size already takes the engine a tenth of a second.
constexpr int kCodeHighlightChars = 4096;

/// What detection reads of `text`: its first kCodeDetectChars characters, cut back to the last
/// line break among them when there is one.
QString codeDetectInput(const QString &text);

/// The registered language detection finds for the start of `text` (codeDetectInput); none when
/// no language scores.
std::optional<QString> codeDetect(const QString &text);

/// How a code theme shows one class; unset fields leave the enclosing text's.
struct CodeStyle {
  std::optional<QRgb> color;
  std::optional<QRgb> background;
  std::optional<int> weight;  // 700 bold
  std::optional<bool> italic;
  bool operator==(const CodeStyle &) const = default;
};

/// The style of class `cls` in the dark or light code theme; none when the theme lacks it.
std::optional<CodeStyle> codeThemeStyle(const QString &cls, bool dark);

/// The monospace family code is shown in: "DejaVu Sans Mono" where it is installed, else the
/// platform's fixed-pitch family.
const QString &codeFontFamily();

/// Highlighted nodes as a display span: one outer span in the code font (black in the light
/// theme, no colour of its own in the dark one) over runs in the order of the text. Nested nodes become runs
/// with their ancestors' styles merged (neighbours of one style are one run); styled runs are 12 px; tabs
/// are four spaces; a theme background becomes a background decoration.
VxeSpan codeNodes2span(const std::vector<HlNode> &nodes, bool dark);

/// The line's plain text highlighted in `language`, in the dark theme while the host reports
/// dark mode. An unregistered language, or a line over kCodeHighlightChars, shows the text
/// unhighlighted.
VxeSpan code2span(const VxeLine &line, const QString &language);

/// What a code line's view showed: the span it showed for `text` in `language` and theme.
struct CodeShown {
  QString text;
  QString language;
  bool dark = false;
  VxeSpan span;
};

/// `shown`'s colours carried over to `text`, an edit of `shown.text`: the runs before the first
/// character that differs and after the last keep their styles, the changed part between takes
/// the style of the run it follows, and background decorations move with their runs. What a
/// typed line shows until the worker has highlighted its new text; none when `shown` does not
/// hold runs of its whole text.
std::optional<VxeSpan> codeSpanCarried(const CodeShown &shown, const QString &text);

/// What a code line's view shows at once, never waiting for the engine: code2span as the code
/// worker answered it for the line's text; else, with `pending` set (an answer is to be asked
/// for), the colours of what the view showed before (`shown`, when it was this language in this
/// theme) carried over to the new text, or the text unhighlighted.
VxeSpan codeSpanNow(const VxeLine &line, const QString &language, const CodeShown *shown, bool &pending);

/// The language a line is shown in as code: its parent's resolved code language when that is a
/// registered one; none for every other line.
std::optional<QString> codeLanguageOf(const VxeLine &line);

/// A code cell's language, worked out once until the cell's `codeLangInit` is cleared: none for
/// an empty "code"; for "_auto" detected from the plain texts of the cell's child lines (each
/// followed by a line break), "javascript" when nothing is detected; else the value of "code".
/// Detection runs on the code worker: until it answers (unless it answered for the same text
/// before) the language stays none, then the child lines' views are built again.
void langInit(VxeLineUi &cell);
