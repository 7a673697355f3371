#pragma once
// YAML files of JSON-like maps: a small writer with a fixed layout, and a loader that merges a file
// into a map of defaults.
//
// Layout: one "key: value" line per map entry and one "- value" line per list element, nested
// values indented by the writer's step; texts are always double-quoted, so a text never reads back
// as a number, boolean or absent value; keys are written bare when they read back as the same
// text (a word of letters, digits, "_", "-", "."), double-quoted otherwise. Whatever the writer
// writes loads back the same.
#include <QCoro/QCoroTask>
#include <QString>
#include <string>

#include "cobase/json.h"

/// Maps and lists nest at most this deep in what the loader reads and the writer writes, so that
/// both (and the parser beneath) stay within a small thread stack.
inline constexpr size_t kYamlMaxDepth = 128;

/// Writes JSON-like maps as YAML text.
class YamlWriter {
 public:
  /// `step`: spaces of indentation per nesting level.
  explicit YamlWriter(int step) : step_(step) {}

  /// The YAML text of `map`, without leading or trailing white space. Throws std::runtime_error
  /// for what would not load back: a text that is not UTF-8, a real number that is not a number,
  /// nesting deeper than kYamlMaxDepth.
  std::string write(const Json &map) const;

 private:
  void writeInternal(std::string &out, const Json &value, int indent) const;
  // A map or list: a line break, then one line per entry at `indent` levels.
  void writeBlock(std::string &out, const Json &block, int indent) const;

  int step_;
};

/// The YAML text of `map`, indented by 2 spaces per level.
QString yaml2str(const Json &map);

/// Writes yaml2str of `map` to `path` as UTF-8, creating or replacing the file; the old file stays
/// whole when writing fails. Throws std::runtime_error naming the file on a file system error.
QCoro::Task<> yamlSave(Json map, QString path);

/// Reads the UTF-8 file `path` and runs yamlLoadInto on its text. A file that cannot be read
/// throws std::runtime_error naming the file, as do the errors of yamlLoadInto.
QCoro::Task<> yamlLoadIntoFromFile(Json &defaults, QString path);

/// Parses `text`, whose top level must be a map, and merges it into `defaults` with mapMergeDeep.
/// Lists and maps convert at any depth up to kYamlMaxDepth; quoted scalars are texts, plain ones
/// are read by the YAML core schema (absent value, boolean, integer, real number, otherwise text);
/// an alias is a copy of its anchor's value. Throws std::runtime_error saying what is wrong (with
/// the line, and the column where known) when the text is not valid UTF-8, holds a control
/// character other than tab and line breaks, or is not YAML (a quoted text left open included),
/// its top level is not a map, a second document follows, a key is not a text, a number is out
/// of range (an integer beyond 64 bits too) or not a number (".nan"), it nests too deep, or its
/// aliases expand to more than 100,000 values or 16 MiB of text; `defaults` is then unchanged. A
/// map of `defaults` that meets a non-map fails the same way, after the keys before it were
/// merged. Completes before it returns; the task only carries the outcome.
QCoro::Task<> yamlLoadInto(Json &defaults, QString text);
