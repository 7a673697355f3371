#pragma once
// How a script's result becomes a line's text: the whole content cleared and the text added at
// offset 0, both records with caret 0 and undo id 0, so a result never makes an undo entry.
#include <QString>

class VxeLine;

void scriptLineWrite(VxeLine *line, const QString &text);
