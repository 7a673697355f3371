#pragma once
// The dialogs the navigation panels and the note screen ask the user with, behind one
// replaceable interface: the application shows the standard dialogs over its window, tests
// answer them without a screen.
#include <QColor>
#include <QString>
#include <QWidget>
#include <exception>
#include <optional>

#include "coui/cu.h"
#include "vxnote/note_item.h"

/// An icon chosen in the icon picker: its id in the icon table and its colour, if any.
struct IconChoice {
  QString id;
  std::optional<QColor> color;
};

class PanelDialogs {
 public:
  virtual ~PanelDialogs() = default;

  virtual QCoro::Task<bool> question(QString title, QString text) = 0;
  virtual QCoro::Task<std::optional<QString>> input(QString title, QString header,
                                                    CuInputOptions options) = 0;
  /// Shows a failure under `title` with the error (the exception dialog); does not wait.
  virtual void failure(QString title, QString message, const std::exception &error) = 0;
  virtual void information(QString title, QString text) = 0;
  virtual void toast(QString text) = 0;
  /// The folder picker: a folder, `NoteItem::noParent()`, or none when cancelled.
  virtual QCoro::Task<NoteItem *> pickFolder(NoteItem::Ptr item) = 0;
  /// Shows a written file to the user (its folder in the file manager, or the file itself).
  virtual void showFile(QString path, bool open) = 0;
  /// A colour, or none when cancelled.
  virtual QCoro::Task<std::optional<QColor>> pickColor(QColor start) = 0;
  /// The icon picker titled `title`, starting from the stored colour `cr` and the icon `id`;
  /// none when closed without a pick.
  virtual QCoro::Task<std::optional<IconChoice>> pickIcon(QString title, QString cr,
                                                          std::optional<QString> id) = 0;

  /// The process-wide dialogs (the standard ones over `context()` until `set` replaced them).
  static PanelDialogs &g();
  /// Replaces the process-wide dialogs; null restores the standard ones. The caller keeps ownership.
  static void set(PanelDialogs *dialogs);
  /// The window the standard dialogs open over.
  static void setContext(QWidget *context);
  /// That window, or null.
  static QWidget *context();
};
