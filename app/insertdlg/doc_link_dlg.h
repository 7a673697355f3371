#pragma once
// The note-link dialog: searches the notes, shows the picked note (or one of its matching lines)
// in a read-only preview, and makes a link item to it at a place of a line, or changes an
// existing link item (its note, line, name and highlight).
#include <qcoro/qcorotask.h>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/note/note_line_ref.h"
#include "cobase/json.h"
#include "vxnote/note_item.h"

class FocusNode;
class MyNoteDoc;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QGridLayout;
class VxeController;
class VxeEditor;
class VxeLine;

class InsertDocLink : public QWidget {
  Q_OBJECT
 public:
  struct Args {
    bool add = true;
    NoteItem::Ptr editing;  // the note being edited
    NoteLineRef line;       // the line that receives or holds the link, looked up at the write
    int caret = 0;
    int offset = 0;      // insert: where in the line the item goes
    int itemIndex = -1;  // modify: the item's index in the line's content
    Json node;           // modify: the item's map
  };
  /// One found note: its preview document and the lines whose text holds the search.
  struct Result {
    NoteItem::Ptr note;
    bool memo = false;
    std::unique_ptr<MyNoteDoc> doc;
    std::vector<VxeLine *> lines;
  };
  explicit InsertDocLink(Args args, QWidget *parent = nullptr);
  ~InsertDocLink() override;

  QLineEdit *searchField = nullptr;
  QLineEdit *noteField = nullptr;  // "Note to link", read-only
  QLineEdit *nameField = nullptr;
  QLineEdit *highlightField = nullptr;
  QPushButton *searchButton = nullptr;
  QPushButton *fromSearch = nullptr;  // "S"
  QPushButton *okButton = nullptr;
  QListWidget *list = nullptr;

  const std::vector<Result> &results() const { return results_; }
  /// Runs the search for the search field's text and lists the results.
  QCoro::Task<> doSearch();
  /// Picks result `index` and, optionally, one of its matched lines.
  void select(size_t index, VxeLine *line = nullptr);
  /// "Insert" or "Modify": writes the link and closes the dialog; when the line (or in modify
  /// mode its item) is gone, nothing is written and the dialog closes with false.
  void handleLink();
  bool changed() const { return changed_; }
  /// The panel over the preview while the preview has not yet shown the picked line: a new
  /// note's document is laid out at its top first, which would flash.
  QWidget *previewCover() const { return cover_; }

 private:
  /// The preview's controller: it lifts the cover once the picked line is in view.
  class PreviewController;
  void listRebuild();
  void previewShow();
  void changedSet();
  Args args_;
  std::vector<Result> results_;
  std::optional<size_t> selected_;
  VxeLine *selectedLine_ = nullptr;
  bool changed_ = false;
  bool settingFields_ = false;
  QGridLayout *previewBox_ = nullptr;
  QLabel *nothing_ = nullptr;
  QWidget *cover_ = nullptr;
  bool covered_ = true;
  std::unique_ptr<PreviewController> previewController_;
  std::unique_ptr<FocusNode> previewFocus_;
  VxeEditor *preview_ = nullptr;
  NoteItem::Ptr modifiedNote_;  // modify: the linked note, when it is loaded
};

/// Opens the dialog ("Create note link" or "Modify note link") over `context` and waits until
/// it closes: whether the line got or changed a link.
QCoro::Task<bool> popupInsertDoc(QWidget *context, InsertDocLink::Args args);
