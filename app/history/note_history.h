#pragma once
// The history page of one note (route "know/history?sid="): the stored old versions, newest
// first, each with what it changed against the version before it; a chosen version shows
// read-only beside the list and can be put back into the note, which closes the page.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "app/history/history_versions.h"
#include "cobase/cl.h"
#include "render/focus_node.h"
#include "vxedit/controller/controller.h"
#include "vxnote/note_item.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class RouteTable;
class VxeDocUi;
class VxeEditor;

/// The preview's controller: a plain controller under a name of its own.
class HistoryVxeController : public VxeController {
 public:
  using VxeController::VxeController;
};

class NoteHistory : public QWidget {
  Q_OBJECT
 public:
  explicit NoteHistory(QString strId, QWidget *parent = nullptr);
  ~NoteHistory() override;

  /// The route "know/history" with the note's strId under "sid".
  static void defineRoute(RouteTable &table);

  /// Loads the versions from the chosen source and compares them; a failure is shown and the
  /// versions shown before stay.
  QCoro::Task<> refreshList();
  /// Selects `version` for the preview and the restore, with the caret at the line `lineUid`.
  void selectOld(const HistoryVersion &version, std::optional<qint64> lineUid);
  /// Asks, then puts the selected version back into the note and closes the page.
  QCoro::Task<> handleRestore();
  /// The preview's close button: no version selected.
  void previewClose();
  void setShowLines(bool on);
  void setServerHistory(bool on);

  NoteItem::Ptr note() const { return note_; }
  const std::optional<std::vector<HistoryVersion>> &versions() const { return versions_; }
  const std::optional<HistoryVersion> &selected() const { return selected_; }
  bool restoreEnabled() const { return restoreEnabled_; }
  bool showLines() const { return showLines_; }
  bool serverHistory() const { return serverHistory_; }
  QListWidget *list() const { return list_; }
  HistoryVxeController *previewController() const { return controller_.get(); }
  /// The preview editor while a version is selected, else null.
  VxeEditor *previewEditor() const { return editor_; }

 private:
  QCoro::Task<> start();
  void rebuild();
  void listBuild();
  void listTapped(QListWidgetItem *item);
  void previewMake(const Json &root);

  const QString strId_;
  const ClLogger logger_{"noteHistory"};
  NoteItem::Ptr note_;
  std::optional<std::vector<HistoryVersion>> versions_;
  std::optional<HistoryVersion> selected_;
  bool restoreEnabled_ = false;
  bool serverHistory_ = false;
  bool showLines_ = true;
  int loads_ = 0;  // only the latest load fills the list
  /// What each list row selects: the version's index and the line.
  std::vector<std::pair<size_t, std::optional<qint64>>> rowTargets_;

  std::unique_ptr<VxeDocUi> doc_;
  std::unique_ptr<HistoryVxeController> controller_;
  FocusNode focus_;
  QLabel *title_;
  QStackedWidget *stack_;
  QListWidget *list_;
  QWidget *divider_;
  QWidget *preview_;
  VxeEditor *editor_ = nullptr;
  QCheckBox *showLinesBox_;
  QCheckBox *serverBox_;
  QPushButton *restore_;
};
