#pragma once
// VxeEditor: the view every screen builds around a controller to show and edit one document
// (the note body and title, the note window, previews, comments, dialogs, posts). It makes and
// owns the editor's scope, works out the editor theme, hosts the document view, opens and
// closes the search bar in the scaffold above it, shows the touch toolbar there while it has
// focus (touch interface only), and runs a one-second tick that keeps the alarm marks of lines
// current (the work runs once per change of the minute).
#include <QMarginsF>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "cobase/clock.h"
#include "vxedit/controller/edit_mode.h"
#include "vxedit/editor/scaffold.h"
#include "vxedit/theme/theme_data.h"

class FocusNode;
class VxeController;
class VxeEditableText;
class VxeScope;
class VxeSearchBar;
class VxeTheme;

class VxeEditor : public QWidget {
  Q_OBJECT
 public:
  struct Config {
    VxeController *controller = nullptr;  // required
    FocusNode *focusNode = nullptr;       // required
    bool autofocus = false;
    VxeEditMode editMode = VxeEditMode::editable();
    QObject *imageDelegate = nullptr;
    QMarginsF padding;
    std::optional<bool> dark;  // none: the palette's brightness
    bool captureView = false;
    bool compact = false;  // no scrolling of its own, no bottom margin: as tall as its document
  };
  explicit VxeEditor(Config config, QWidget *parent = nullptr);
  ~VxeEditor() override;

  VxeScope *scope() const { return scope_.get(); }
  VxeController *controller() const;
  VxeEditableText *textView() const { return text_; }
  const VxeThemeData &theme() const { return theme_; }
  VxeScaffold *scaffold() const { return scaffold_; }

  /// Takes a new configuration for the same editor: edit mode, controller, focus node, image
  /// delegate and capture flag.
  void updateScopeAttr(Config config);

  /// Opens the search bar in the scaffold (none: nothing), with `initStr` searched at once.
  void searchBarShow(std::optional<QString> initStr = {});
  /// Closes the search bar when it is open.
  void searchBarHide();
  void toolbarMobileShow();
  void toolbarMobileHide();
  /// A toolbar view of this editor exists (the touch toolbar, or the overlay's floating one).
  bool hasToolbar() const;
  QWidget *buildMobileToolbar();
  QWidget *buildSearchBar(std::optional<QString> initStr);
  /// The tick: once per change of the minute, repaints the lines that show an alarm and drops
  /// the mark of those whose alarm item went.
  void doProc();

 protected:
  bool event(QEvent *e) override;

 private:
  /// The theme, the scope and the scaffold, again when they may have changed.
  void didChangeDependencies();
  void handleCorrectMobileToolbar();
  VxeSlotBuilder toolbarSlot();

  Config config_;
  std::unique_ptr<VxeScope> scope_;
  VxeThemeData theme_;
  VxeTheme *themeView_ = nullptr;
  VxeEditableText *text_ = nullptr;
  QPointer<VxeScaffold> scaffold_;
  CoTimer tick_;
  int lastMinute_ = -1;
  QMetaObject::Connection scopeConn_;
  std::shared_ptr<std::function<void(const bool &)>> searchConn_;
  bool searchOpen_ = false;
};
