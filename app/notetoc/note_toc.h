#pragma once
// The table of contents panel beside an open note: a row of display toggles, the study summary
// of a question-and-answer note, and the note's tree (headings, sub notes, attached files, line
// tags, scripts), one row per node. It is the view the note's "tocKey" finds, through which the
// note core asks it to rebuild (`refreshAll`) or repaint (`uiRefresh`).
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/note/note_data.h"
#include "app/note/note_host.h"
#include "app/notetoc/toc_tree.h"
#include "cobase/cl.h"

class QLabel;
class Setting;
class QScrollArea;
class RawVxeButton;
class QVBoxLayout;

/// The study counts of a note's main sub-document: right is status "o", wrong "x"; "e" counts
/// only in the total.
struct TocStudy {
  int total = 0, remain = 0, right = 0, wrong = 0;
  /// Percentages truncated toward zero over right + wrong (1 when both are 0).
  int rightPercent() const;
  int wrongPercent() const;
  static TocStudy of(NoteData &data);
};

class NoteToc : public QWidget, public NoteViewState {
  Q_OBJECT
 public:
  /// `data` may be null (an empty panel). `onCursor` runs after a row moved the caret.
  explicit NoteToc(NoteData *data, std::function<void()> onCursor = {}, QWidget *parent = nullptr);
  ~NoteToc() override;

  NoteData *noteData() const { return data_; }
  TocNode &treeRoot() { return root_; }
  /// The rows now shown, in order (the tests press them).
  QList<QWidget *> rowWidgets() const { return rows_; }
  QWidget *studySection() const { return study_; }
  /// The study section's two count lines.
  QStringList studyTexts() const;

  /// Rebuilds the tree from the note, then the rows while the panel is shown.
  QCoro::Task<> rebuild();
  // NoteViewState
  void refreshAll() override;
  void uiRefresh() override;

  /// What the rows do (public for the rows and the tests).
  void caretTo(VxeLine *line);
  void fileTap(const NoteItem &file);
  void tagFoldToggle(const NoteItem &tag);
  bool tagFolded(const QString &tagStrId) const;
  void hideAll();
  void swap();
  void finishStudy();
  /// A row's own menu: "Insert note into body" for a sub note of a note; for an attached file
  /// "Insert image into body" or "Insert file into body", for an image with the caret in a paper
  /// or grid block (`inFloatingBlock`) "Insert widget into block", then "Download file"; for
  /// every child item "Delete file". Empty for the rest.
  static QList<NoteMenuEntry> rowMenuEntries(TocType type, const NoteItem &child,
                                             bool inFloatingBlock = false);
  /// The menu of a row at global `pos`, and its choice.
  QCoro::Task<> rowMenu(TocType type, NoteItem::Ptr child, QPointF pos);
  /// A row menu's choice for `child`, at the caret of the note's controller. "del" asks, takes the
  /// file's attachments and floating images out of the note (one undo step), deletes the item and
  /// synchronises its group, then rebuilds.
  QCoro::Task<> rowMenuChosen(QString value, NoteItem::Ptr child);
  /// A script row's menu: "Edit" opens the script dialog on the script, without a line.
  QCoro::Task<> scriptMenu(QString uid, QPointF pos);
  /// The tree area's menu after a secondary press at global `pos`: "Add sub note".
  QCoro::Task<> areaMenu(QPointF pos);

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  /// Takes every attachment and floating image of the file out of the note, in one undo step.
  void fileOutOfNote(const QString &strId);
  QCoro::Task<> fileDelete(NoteItem::Ptr file);
  /// A toolbar button of the Material glyph `glyph`.
  RawVxeButton *toolbarButton(const char *key, const char *glyph, const QString &tip);
  RawVxeButton *toggle(const char *key, const char *glyph, const QString &tip, bool Setting::*value,
                       QCoro::Task<> (Setting::*store)(bool));
  void toolbarPaint();
  QWidget *rowFor(TocNode &node, int depth);

  NoteData *data_;
  std::function<void()> onCursor_;
  TocNode root_{TocType::root};
  QList<RawVxeButton *> toggles_;
  QList<bool Setting::*> toggleValues_;
  QWidget *study_;
  QLabel *studyRemain_, *studyKnown_;
  QScrollArea *scroll_;
  QWidget *body_;
  QVBoxLayout *bodyColumn_;
  QList<QWidget *> rows_;
  QPointF pressPos_;
  const ClLogger logger_{QStringLiteral("knowToc")};
};
