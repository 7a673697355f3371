#include "vxedit/editor/editor.h"

#include <QDateTime>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/editor/search_bar.h"
#include "vxedit/editor/toolbar.h"
#include "vxedit/theme/vxe_theme.h"
#include "vxedit/views/editable_text.h"

namespace {
bool hasAlarmItem(const VxeLine &line) {
  for (const CNode &n : line.content())
    if (n.isMap() && n.map().value("ty", "") == "im" && n.map().value("itype", "") == "alarm") return true;
  return false;
}
}  // namespace

VxeEditor::VxeEditor(Config config, QWidget *parent) : QWidget(parent), config_(std::move(config)) {
  Q_ASSERT(config_.controller && config_.focusNode);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tick_.setSingleShot(false);
  connect(&tick_, &CoTimer::timeout, this, &VxeEditor::doProc);
  tick_.start(1000);
  didChangeDependencies();

  VxeEditableText::Options opt;
  opt.autofocus = config_.autofocus;
  opt.padding = config_.padding;
  opt.darkKeyboard = config_.dark;
  opt.noScroll = config_.compact;
  // The document view is made inside the theme, so its first build reads the editor's theme.
  themeView_ = new VxeTheme(theme_);
  layout->addWidget(themeView_);
  text_ = new VxeEditableText(scope_.get(), opt, vxeDocumentColumn(), themeView_);
  themeView_->setChild(text_);
}

VxeEditor::~VxeEditor() {
  searchBarHide();
  tick_.stop();
  toolbarMobileHide();
  // The document view goes before the scope it is attached to.
  delete themeView_;
  themeView_ = nullptr;
  text_ = nullptr;
  if (scope_) scope_->searchRequest.removeListener(searchConn_);
  scope_.reset();
}

VxeController *VxeEditor::controller() const {
  return config_.controller;
}

bool VxeEditor::event(QEvent *e) {
  switch (e->type()) {
    case QEvent::ParentChange:
    case QEvent::PaletteChange:
      didChangeDependencies();
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void VxeEditor::didChangeDependencies() {
  VxeThemeData theme = vxeThemeFor(*this);
  if (config_.dark) {
    const VxeThemeData byBrightness =
        VxeThemeData::fallback(*config_.dark, theme.defaultLineTheme.textStyle.fontSize.value_or(15));
    theme.defaultLineTheme.textStyle.color = byBrightness.defaultLineTheme.textStyle.color;
  }
  const bool themeChanged = !(theme == theme_);
  theme_ = theme;
  if (themeView_) themeView_->setData(theme_);
  if (scaffold_) {
    // The slots' views of this editor stand under themes of their own, made with the old one.
    if (scaffold_->toolbarBuilder() == toolbarSlot())
      if (auto *t = qobject_cast<VxeTheme *>(scaffold_->toolbarView())) t->setData(theme_);
    if (scope_ && scope_->searchBarKey.current())
      if (auto *t = qobject_cast<VxeTheme *>(scaffold_->searchBarView())) t->setData(theme_);
  }
  if (themeChanged && text_) text_->rebuild();

  if (!scope_) {
    scope_ = std::make_unique<VxeScope>(config_.controller, config_.focusNode, nullptr, config_.imageDelegate,
                                        config_.editMode);
    config_.controller->captureView = config_.captureView;
    scopeConn_ = scope_->notifier.addListener(this, [this] { handleCorrectMobileToolbar(); });
    searchConn_ = scope_->searchRequest.addListener([this](const bool &show) {
      if (show)
        searchBarShow();
      else
        searchBarHide();
    });
  }
  VxeScaffold *scaffold = VxeScaffold::of(this);
  if (scaffold == scaffold_) return;
  const bool shown = hasToolbar();
  toolbarMobileHide();
  scaffold_ = scaffold;
  if (shown) toolbarMobileShow();
}

void VxeEditor::updateScopeAttr(Config config) {
  config_.editMode = config.editMode;
  scope_->setEditMode(config.editMode);
  config_.controller = config.controller;
  scope_->setController(config.controller);
  config_.focusNode = config.focusNode;
  scope_->setFocusNode(config.focusNode);
  config_.imageDelegate = config.imageDelegate;
  scope_->setImageDelegate(config.imageDelegate);
  config_.captureView = config.captureView;
  config_.controller->captureView = config.captureView;
}

VxeSlotBuilder VxeEditor::toolbarSlot() {
  return {this, [this] { return buildMobileToolbar(); }};
}

QWidget *VxeEditor::buildMobileToolbar() {
  auto *toolbar = new VxeToolbar(scope_.get(), scope_->toolbarBuilder.get(), false);
  return new VxeTheme(theme_, toolbar);
}

QWidget *VxeEditor::buildSearchBar(std::optional<QString> initStr) {
  auto *bar = new VxeSearchBar(scope_.get(), std::move(initStr));
  return new VxeTheme(theme_, bar);
}

bool VxeEditor::hasToolbar() const {
  return scope_ && scope_->toolbarKey.current();
}

void VxeEditor::toolbarMobileShow() {
  VxeController *c = config_.controller;
  if (!config_.editMode.canFormat || c->interfaceMode == InterfaceMode::mouse ||
      c->operMode == VxeOperMode::single || c->capturing)
    return;
  if (scaffold_) scaffold_->mobileToolbarShow(toolbarSlot());
  c->onToolbarShowFromEditor(true);
}

void VxeEditor::toolbarMobileHide() {
  if (!scaffold_ || !scaffold_->hasToolbarBuilder()) return;
  if (scaffold_->toolbarBuilder() == toolbarSlot())
    if (auto *t = dynamic_cast<VxeToolbar *>(scope_->toolbarKey.current())) t->retire();
  scaffold_->mobileToolbarHide(toolbarSlot());
  config_.controller->onToolbarShowFromEditor(false);
}

void VxeEditor::handleCorrectMobileToolbar() {
  if (config_.focusNode->hasFocus()) {
    if (!hasToolbar()) toolbarMobileShow();
    QPointer<VxeEditor> self = this;
    QTimer::singleShot(0, this, [self] {
      if (!self || !self->scope_) return;
      if (VxeToolbarView *t = self->scope_->toolbarKey.current()) t->markNeedsRebuild();
    });
  } else {
    toolbarMobileHide();
  }
}

void VxeEditor::searchBarShow(std::optional<QString> initStr) {
  toolbarMobileHide();
  if (!scaffold_) return;
  // A bar already open is replaced: it clears its hits now, not when it is deleted later (which
  // would clear the new bar's highlight).
  if (auto *open = qobject_cast<VxeSearchBar *>(scope_->searchBarKey.current())) open->cleanup();
  scaffold_->searchBarShow({this, [this, initStr] { return buildSearchBar(initStr); }});
  searchOpen_ = true;
  QPointer<VxeEditor> self = this;
  QTimer::singleShot(0, this, [self] {
    if (!self || !self->scope_) return;
    if (auto *bar = qobject_cast<VxeSearchBar *>(self->scope_->searchBarKey.current())) bar->focusField();
  });
  config_.controller->searchMode = true;
}

void VxeEditor::searchBarHide() {
  if (!scope_) return;
  auto *bar = qobject_cast<VxeSearchBar *>(scope_->searchBarKey.current());
  if (!bar) return;
  config_.controller->searchMode = false;
  if (scaffold_) scaffold_->searchBarHide();
  config_.controller->highlightSet(std::nullopt);
  config_.controller->onToolbarShowFromEditor(false);
  bar->cleanup();
  searchOpen_ = false;
}

void VxeEditor::doProc() {
  const int minute = QDateTime::fromMSecsSinceEpoch(CoClock::nowMs()).time().minute();
  if (minute == lastMinute_) return;
  lastMinute_ = minute;
  if (!scope_) return;
  VxeController *c = config_.controller;
  VxeLine *root = c->doc ? c->doc->root() : nullptr;
  if (!root) return;
  VxeDocView *view = scope_->textKey.current();
  root->lineVisit(
      [&](VxeLine *line) {
        if (!line->attrGetBool(LineAttr::alarmMark)) return true;
        if (!hasAlarmItem(*line)) line->attrSetBool(LineAttr::alarmMark, false);
        if (view) view->lineRefresh(line);
        return true;
      },
      VisitOpt{.foldingSkip = true, .includeSelf = false});
}
