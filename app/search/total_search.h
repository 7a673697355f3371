#pragma once
// The page "Search notes" (route "search"): a search field with its options over the list of
// found notes and, below it, a read-only preview of the selected note scrolled to the selected
// line. Typing searches after a pause of 500 ms; the arrow keys move through the found lines
// and Enter, "Goto" or a double click closes the page with the chosen note, line and text
// (`ResultSearch`), which the main screen opens.
#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>

#include "app/search/search_groups.h"
#include "cobase/cl.h"
#include "cobase/clock.h"
#include "vxedit/controller/controller.h"

class FocusNode;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SearchLineRow;
class SearchResultRow;
class VxeEditor;

class TotalSearch : public QWidget {
  Q_OBJECT
 public:
  /// The pause after the last change of the field before the search runs.
  static constexpr int kSearchDelayMs = 500;

  /// The preview's controller: it uncovers the preview once it has brought its line into view.
  class EditController : public VxeController {
   public:
    EditController(TotalSearch *page, VxeDocUi *doc);
    void notiLineView() override;

   private:
    QPointer<TotalSearch> page_;
  };

  explicit TotalSearch(QWidget *parent = nullptr);
  ~TotalSearch() override;

  QString searchText() const;
  void setSearchText(const QString &text);

  /// (Re)starts the search delay.
  void doSearch();
  /// Runs the search now and shows its groups, the first one selected.
  QCoro::Task<> runSearch();
  /// A key of the application while the page is shown: true when the page used it.
  bool onKey(int key);
  /// A click on the tile of `group` and `line` (-1: the group's own tile, its first line);
  /// `twice` for a double click, which then closes the page with the selection.
  QCoro::Task<> tap(int group, int line, bool twice = false);
  /// Closes the page with the selection; nothing without one.
  QCoro::Task<> handleGoto();
  /// Closes the page without a result.
  void close();

  const std::vector<MySearchGroup> &resultGroups() const { return groups_; }
  int selectedGroup() const { return selGroup_; }
  int selectedLine() const { return selLine_; }  // -1: none
  bool previewCover() const { return cover_; }
  bool searchPending() const { return delay_.isActive(); }
  /// The preview's controller, or null before a note was shown in it.
  EditController *previewController() const { return controller_.get(); }
  VxeEditor *previewEditor() const { return editor_; }
  /// The tile of a group (line -1) or of one of its lines in the list.
  QWidget *tileOf(int group, int line) const;

  QLineEdit *field = nullptr;
  QToolButton *clearButton = nullptr;
  QToolButton *searchButton = nullptr;
  QToolButton *linesButton = nullptr;
  QToolButton *wholeWordButton = nullptr;
  QPushButton *gotoButton = nullptr;
  QPushButton *closeButton = nullptr;
  QScrollArea *list = nullptr;
  /// "Nothing to display" or "Note Group" in the preview.
  QLabel *previewNotice = nullptr;

 signals:
  /// The page closed: a `ResultSearch`, or an empty value.
  void finished(const QVariant &result);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  struct Tile;
  void listRebuild();
  void selectionShow();
  void optionsShow();
  void previewShow();
  void scrollToSelection();
  /// Selects a line by key: only the highlight moves, not the preview.
  void keySelect(int group, int line);
  QCoro::Task<> previewUpdate();
  QCoro::Task<std::optional<LoadedSearchNote>> noteOf(int group);
  void finish(const QVariant &result);

  ClLogger logger_{QStringLiteral("totalSearch")};
  std::vector<MySearchGroup> groups_;
  int selGroup_ = -1;
  int selLine_ = -1;
  bool cover_ = true;
  bool closed_ = false;
  bool shownOnce_ = false;
  QString lastAsked_;   // the text of the newest search asked for
  int generation_ = 0;  // counts the searches shown
  CoTimer delay_;
  /// The notes loaded for the preview, by strId, for the groups shown now.
  std::map<QString, LoadedSearchNote> loaded_;
  std::vector<Tile> tiles_;
  QVBoxLayout *column_ = nullptr;
  QGridLayout *previewBox_ = nullptr;
  QWidget *coverView_ = nullptr;
  std::unique_ptr<FocusNode> previewFocus_;
  std::shared_ptr<MyNoteDoc> previewDoc_;
  std::unique_ptr<EditController> controller_;
  VxeEditor *editor_ = nullptr;
};
