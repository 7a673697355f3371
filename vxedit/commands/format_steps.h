#pragma once
// The pieces of the formatting commands that the dispatcher and its tests share.
#include <QColor>
#include <string>

class VxeController;

/// The font size value one step larger or smaller: "" (the default), "10" .. "17"; "17" stays
/// when larger, "" when smaller; any other value stays.
std::string fontSizeStep(const std::string &size, bool larger);
/// Strike through: a three-state check box in state 2 goes back to 0 (collapsed only), strike
/// is toggled, and the text turns grey when now struck or loses its colour when not; one step.
void fontStrikeDo(VxeController &c, qint64 undoUid);
/// The colour a font colour value starts the picker at: "#" with eight hexadecimal digits
/// (alpha first) or six (alpha ff); blue for anything else.
QColor fontColorInitial(const std::string &value);
/// "#" and alpha, red, green, blue as two lower-case hexadecimal digits each.
std::string fontColorValue(const QColor &colour);
