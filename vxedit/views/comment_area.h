#pragma once
// The comment column beside the document: one box for the first comment of every commented line
// of the main sub-document, level with the line it comments on and never over the box above it.
// A comment is a small tree of lines kept with its line: a head line whose own text is not
// shown, and below it the comment's lines, which each box shows in an editor of their own
// (CommentSession). A new comment is laid out unseen for one frame, so that its height is known
// when it takes its place. Focusing a comment puts the main editor's caret at the start of the
// commented line.
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

#include "render/render_box.h"
#include "vxedit/lines/doc_ui.h"
#include "vxedit/views/comment_editor.h"

class VxeController;

/// One comment shown in the column.
struct Comment {
  Comment(VxeLineUi *line, VxeLineUi *head);
  VxeLineUi *line;                          // the commented line
  VxeLineUi *head;                          // its first comment line
  std::unique_ptr<CommentSession> session;  // the comment's editor
  /// "comment-" and the commented line's uid: the comment's box.
  VxeViewKey<RenderBox> commentKey;
  /// The height of its box at the last layout; none before the first.
  std::optional<qreal> height;
  bool alive = true;  // met by the last build; cleared by the sweep
};

class CommentArea;

/// What the document's line events refresh through the scope's comment key.
class CommentAreaState : public QObject {
  Q_OBJECT
 public:
  explicit CommentAreaState(CommentArea *area) : area_(area) {}
  Q_INVOKABLE void uiRefresh();

 private:
  CommentArea *area_;
};

class CommentArea : public RenderBox {
 public:
  static constexpr qreal kWidth = 250;
  static constexpr qreal kLeftPadding = 5;
  static constexpr qreal kBoxWidth = 300;  // kept within the column
  static constexpr QRgb kBorder = 0xFF9E9E9E;

  /// The comments of `doc`'s main sub-document, placed against the box on `anchor` (the root
  /// line's group key); a press on a comment moves `controller`'s caret. Refreshed through
  /// `refreshKey` (the scope's comment key) while it exists.
  CommentArea(VxeDocUi *doc, VxeLineKey *anchor, VxeController *controller, VxeViewKey<QObject> *refreshKey);
  ~CommentArea() override;

  /// Builds the column again at the next layout.
  void uiRefresh();
  /// The comments as the last build left them, in order of first appearance.
  const std::vector<std::unique_ptr<Comment>> &comments() const { return comments_; }
  /// Whether the comment is laid out unseen this frame.
  bool isOffstage(const Comment &c) const;
  VxeController *controller() const { return controller_; }

 protected:
  void performLayout() override;
  QSizeF computeDryLayout(const BoxConstraints &c) const override;
  qreal computeIntrinsic(Intrinsic which, qreal extent) const override;
  void attached() override;

 private:
  void build();
  bool anchorReady() const;
  /// Another build after the frame (the anchor was not laid out, or a comment was new).
  void rebuildAfterFrame();

  VxeDocUi *doc_;
  VxeLineKey *anchor_;
  VxeController *controller_;
  VxeViewKey<QObject> *refreshKey_;
  CommentAreaState state_{this};
  std::vector<std::unique_ptr<Comment>> comments_;
  std::vector<const Comment *> offstage_;
  bool dirty_ = true;
  bool rebuildQueued_ = false;
};
