#pragma once
// The editor of one comment in the comment column. A comment is a tree of lines kept with the
// commented line of the note's document, outside its positions. The comment editor works on a
// document of its own holding a copy of that tree (same uids and character ids, the head as its
// root, no end line), and every step it applies is written back to the note as one record that
// sets the head's children: the note is marked changed, its undo takes the edit back, and joint
// editors receive it. Uids and character ids are drawn past the note's, so the lines written
// back never collide with the note's own.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "cobase/cl.h"
#include "render/focus_node.h"
#include "vxedit/lines/doc_ui.h"

class VxeController;
class VxeEditor;

/// The comment editor's widget: the editor inside a 1 px grey border. No key leaves it, so a
/// shortcut typed in a comment never reaches the note's editor around it.
class CommentEditorFrame : public QWidget {
 public:
  static constexpr QRgb kBorder = 0xFF9E9E9E;
  explicit CommentEditorFrame(VxeEditor *editor);
  VxeEditor *editor() const { return editor_; }

 protected:
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  VxeEditor *editor_;
};

class CommentSession : public QObject {
  Q_OBJECT
 public:
  static constexpr qreal kRightPadding = 13;

  /// The editor of `head`'s comment on `line` of `main`; a change of its focus puts
  /// `mainController`'s caret at the start of `line`.
  CommentSession(VxeDocUi *main, VxeLineUi *line, VxeLineUi *head, VxeController *mainController);
  ~CommentSession() override;

  VxeDocUi *doc() const { return doc_.get(); }
  VxeController *controller() const { return controller_.get(); }
  FocusNode &focusNode() { return focus_; }
  VxeEditor *editor() const;
  /// The widget to show (not yet shown, no parent until placed).
  QWidget *widget() const { return frame_; }
  /// The widget's height at `width`: the editor's document laid out at that width, with the border.
  qreal heightFor(qreal width);
  /// The note's comment lines no longer match this copy (an undo or a peer changed them) while
  /// the comment editor does not have the focus: a new session should take its place.
  bool stale() const;

 private:
  class Writer;
  /// The copy's lines become the head's children in the note, as one record.
  void writeBack();
  /// The counters of the copy are raised to the note's.
  void counterSync();
  Json copyChildren() const;
  Json noteChildren() const;

  VxeDocUi *main_;
  VxeLineUi *line_;
  VxeLineUi *head_;
  VxeController *mainController_;
  ClLogger logger_{QStringLiteral("commentArea")};
  std::unique_ptr<VxeDocUi> doc_;
  std::unique_ptr<VxeController> controller_;
  FocusNode focus_;
  QPointer<CommentEditorFrame> frame_;
};
