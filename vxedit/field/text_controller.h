#pragma once
// The controllers of the editor's plain text inputs: the dialogs and bars of the application use
// the editor itself on a tiny document instead of the toolkit's text field, so that typing, the
// caret, the selection, the native keyboard path and the input method behave as in a note.
//   VxeTextController   one line: a document whose root holds a single title line
//   VxeLinesController  plain multi-line text: one numbered document line per text line
// Each owns its document; whoever makes the controller disposes it.
#include <functional>
#include <memory>

#include "vxedit/controller/controller.h"

/// Holds a controller's document, so that it exists before the controller is made over it.
class VxeOwnedDoc {
 protected:
  explicit VxeOwnedDoc(const Json &root);
  std::unique_ptr<VxeDocUi> ownedDoc_;
};

class VxeTextController : private VxeOwnedDoc, public VxeController {
 public:
  explicit VxeTextController(std::function<void()> onEnter = {});
  /// Called on Enter; none: the field around the controller submits its text.
  std::function<void()> onEnter;

  /// The title line's plain text (inline items as placeholder characters).
  QString text() const;
  /// The title line's content becomes `text` as one run with fresh character ids; a selection
  /// that reaches past the new text collapses at its end.
  void setText(const QString &text);
  /// The base handling; then Enter runs onEnter, and Tab moves the focus to the next field
  /// after the frame without typing a tab.
  bool handleKey(const VxeKeyEvent &event) override;
};

class VxeLinesController : private VxeOwnedDoc, public VxeController {
 public:
  /// One line per text line, cut at "\n", "\r\n" and "\r" (a final break adds none).
  explicit VxeLinesController(const QString &text);
  /// Each line's plain text followed by "\n".
  QString text() const;
  /// The root map for `text`: uid lines + 2, one paragraph child per line with uids from 2.
  static Json rootFor(const QString &text);
};
