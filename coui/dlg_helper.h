#pragma once
// A page frame for screens opened as pages of their own.
#include <QString>

class QWidget;

/// A frame with a title bar (the title in white, filling the bar's width) above `body`, which
/// it takes over.
QWidget *scaffoldWrap(QWidget *body, const QString &title);
