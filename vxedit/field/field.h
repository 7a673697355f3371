#pragma once
// VxeField: the one-line text field of dialogs and panels, an embeddable editor 25 px high over a
// VxeTextController inside the decoration of a standard input (a label, a hint shown while the
// text is empty, a border marked while the field has focus). Enter submits the text when the
// controller has no Enter handler of its own. The field does not own its controller or focus
// node.
#include <QWidget>
#include <functional>

#include "vxedit/controller/edit_mode.h"

class FocusNode;
class QLabel;
class VxeEditor;
class VxeTextController;

class VxeField : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kEditorHeight = 25;
  struct Config {
    QString label;                            // above the field; empty: none
    QString hint;                             // inside it while the text is empty
    VxeTextController *controller = nullptr;  // required
    FocusNode *focusNode = nullptr;           // required
    bool autofocus = false;
    VxeEditMode editMode = VxeEditMode::editable();
    bool obscureText = false;
    std::function<void(const QString &)> onSubmitted;
  };
  explicit VxeField(Config config, QWidget *parent = nullptr);
  ~VxeField() override;

  VxeEditor *editor() const { return editor_; }
  /// Whether the hint shows (the text is empty).
  bool hintShown() const;
  /// Whether the decoration shows the field as focused.
  bool decoratedFocused() const { return focused_; }

 private:
  void decorate();
  /// Wraps the editor's key handler on the focus node: on the native path every Qt key counts as
  /// handled.
  void takeNativeKeys();

  Config config_;
  VxeEditor *editor_ = nullptr;
  QLabel *hint_ = nullptr;
  QWidget *frame_ = nullptr;
  bool focused_ = false;
};
