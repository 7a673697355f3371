#pragma once
// VxeSearchBar: the find bar of one editor, in its scaffold's bottom slot. As the user types it
// highlights every occurrence in the shown paragraphs (the controller's highlight text), lists
// the hits of the whole main sub-document, marks their lines on the scroll bar (only search
// marks show while it is open) and moves the caret from hit to hit. Matching ignores case and
// never spans two lines; hits do not overlap. Every change, next and previous searches again.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <vector>

#include "vxedit/controller/scope.h"

class QLabel;
class QLineEdit;
class VxeLineUi;
class VxeLine;

class VxeSearchBar : public QWidget {
  Q_OBJECT
 public:
  /// One hit: the line and the hit's start in its plain text. (Nested: the note search has a
  /// result type of the same name, and one program holds both.)
  struct SearchItem {
    VxeLineUi *line = nullptr;
    int offset = 0;
    /// The hit's document position.
    int fullOffset() const;
  };

  static constexpr int kHeight = 40;
  /// Attaches itself to the scope's search bar key; with `initStr` it searches it after the
  /// first frame (without moving the caret).
  VxeSearchBar(VxeScope *scope, std::optional<QString> initStr, QWidget *parent = nullptr);
  ~VxeSearchBar() override;

  const std::vector<SearchItem> &hits() const { return hits_; }
  QLineEdit *field() const { return field_; }
  /// "[k/n]": n hits, k the one the next searchNext reaches.
  QString counterText() const;
  QLabel *counter() const { return counter_; }

  void searchNext();
  void searchPrev();
  /// Recomputes the hits and the find markings.
  void updateRefresh();
  /// Forgets the hits, clears the highlight and removes the find markings.
  void clearContent();
  /// Once: clearContent, then every marking kind shows again.
  void cleanup();
  /// Asks the editor to close the bar.
  void doFinish();
  void focusField();
  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  void onChange();
  void step(bool forward);
  void refreshCounter();
  QPointer<VxeScope> scope_;  // a closed bar may go after its editor
  QLineEdit *field_;
  QLabel *counter_;
  std::vector<SearchItem> hits_;
  bool cleanupPending_ = true;
  bool autofocus_;
};

/// The hits of `needleLower` (lower case, not empty) in the lines under `root` in document
/// order, folded lines' children skipped, left to right in each line.
std::vector<VxeSearchBar::SearchItem> vxeSearchHits(VxeLine *root, const QString &needleLower);
