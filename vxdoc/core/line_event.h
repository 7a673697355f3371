#pragma once
// The notices a document sends to its host about its lines (`VxeDoc::notiLineEvent`).
#include <QString>

enum class LineEvent : quint8 {
  refresh,         // after an undo or redo step, no particular line
  lineNew,         // a line was added
  lineDel,         // a line was deleted
  lineChanged,     // a line's content or attributes changed
  lineMove,        // a group of lines moved up or down
  lvChange,        // a line's level changed
  doIndentChange,  // a tab typed at the start of a line asks for indenting or outdenting it
  tocChanged,      // the table of contents changed (a line, or none for all)
  qnaAdd,          // question lines were added by a paste
};

/// "LineEvent." followed by the name.
QString toString(LineEvent event);
