#include "vxedit/editor/search_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "cobase/ml.h"
#include "vxdoc/core/line.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/scope.h"
#include "vxedit/editor/buttons.h"
#include "vxedit/lines/doc_ui.h"

namespace {
const IconGlyph kClose = *materialGlyph("close"), kSearch = *materialGlyph("search"),
                kPrev = *materialGlyph("arrow_back"), kNext = *materialGlyph("arrow_forward");

RawVxeButton *iconButton(const IconGlyph &glyph, const QString &tooltip, std::function<void()> onPressed,
                         std::optional<int> width = {}) {
  auto *b = new RawVxeButton;
  b->setIcon(glyph, 20);
  b->setTooltipText(tooltip);
  b->setOnPressed(std::move(onPressed));
  if (width) b->setFixedWidth(*width);
  return b;
}
}  // namespace

int VxeSearchBar::SearchItem::fullOffset() const {
  return line->docOffset() + offset;
}

std::vector<VxeSearchBar::SearchItem> vxeSearchHits(VxeLine *root, const QString &needleLower) {
  std::vector<VxeSearchBar::SearchItem> hits;
  if (needleLower.isEmpty() || !root) return hits;
  root->lineVisit(
      [&](VxeLine *line) {
        const QString text = line->text().toLower();
        for (qsizetype i = text.indexOf(needleLower); i >= 0;
             i = text.indexOf(needleLower, i + needleLower.size()))
          hits.push_back({static_cast<VxeLineUi *>(line), int(i)});
        return true;
      },
      VisitOpt{.foldingSkip = true, .includeSelf = false});
  return hits;
}

VxeSearchBar::VxeSearchBar(VxeScope *scope, std::optional<QString> initStr, QWidget *parent)
    : QWidget(parent), scope_(scope), autofocus_(!initStr) {
  scope_->searchBarKey.attach(this);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(2);
  field_ = new QLineEdit;
  field_->setPlaceholderText(ml("Search"));
  field_->installEventFilter(this);
  counter_ = new QLabel;
  row->addWidget(iconButton(kClose, {}, [this] { doFinish(); }));
  row->addWidget(field_, 1);
  row->addWidget(iconButton(kSearch, ml("Search input text"), [this] { searchNext(); }));
  row->addWidget(counter_);
  row->addWidget(iconButton(
      kPrev, {}, [this] { searchPrev(); }, 30));
  row->addWidget(iconButton(
      kNext, {}, [this] { searchNext(); }, 30));
  setFixedHeight(kHeight);
  if (initStr) {
    field_->setText(*initStr);
    QPointer<VxeSearchBar> self = this;
    QTimer::singleShot(0, this, [self] {
      if (self) self->onChange();
    });
  }
  connect(field_, &QLineEdit::textChanged, this, &VxeSearchBar::onChange);
  connect(field_, &QLineEdit::returnPressed, this, &VxeSearchBar::searchNext);
  refreshCounter();
}

VxeSearchBar::~VxeSearchBar() {
  cleanup();
}

QSize VxeSearchBar::sizeHint() const {
  return {QWIDGETSIZE_MAX, kHeight};
}

void VxeSearchBar::focusField() {
  if (autofocus_) field_->setFocus();
}

bool VxeSearchBar::eventFilter(QObject *watched, QEvent *e) {
  if (watched == field_ && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
    doFinish();
  return false;  // the keys go on to the field
}

void VxeSearchBar::onChange() {
  VxeController *c = scope_ ? scope_->controller() : nullptr;
  if (!c || !cleanupPending_) return;
  const QString text = field_->text();
  if (text.isEmpty()) {
    clearContent();
  } else {
    c->highlightSet(text);
    updateRefresh();
  }
  refreshCounter();
}

void VxeSearchBar::updateRefresh() {
  VxeController *c = scope_->controller();
  VxeDocUi *doc = c->doc;
  const QString needle = field_->text().toLower();
  doc->markingClear(MarkingType::find);
  doc->markingShow(std::set<MarkingType>{MarkingType::find});
  hits_ = vxeSearchHits(doc->root(), needle);
  for (const SearchItem &hit : hits_) doc->markingAdd(hit.line, MarkingType::find);
  doc->markingRepaint();
}

void VxeSearchBar::step(bool forward) {
  updateRefresh();
  VxeController *c = scope_->controller();
  if (!hits_.empty()) {
    const int caret = c->selection().extent;
    const SearchItem *target = nullptr;
    if (forward) {
      for (const SearchItem &hit : hits_)
        if (hit.fullOffset() > caret + 1) {
          target = &hit;
          break;
        }
      if (!target) target = &hits_.front();
    } else {
      for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
        if (it->fullOffset() < caret - 1) {
          target = &*it;
          break;
        }
      if (!target) target = &hits_.back();
    }
    c->updateSelection(TextSelection::collapsed(target->fullOffset()));
  }
  refreshCounter();
}

void VxeSearchBar::searchNext() {
  step(true);
}
void VxeSearchBar::searchPrev() {
  step(false);
}

QString VxeSearchBar::counterText() const {
  if (hits_.empty()) return "[0/0]";
  const int caret = scope_->controller()->selection().extent;
  int k = 1;
  for (size_t i = 0; i < hits_.size(); ++i)
    if (hits_[i].fullOffset() > caret) {
      k = int(i) + 1;
      break;
    }
  return QString("[%1/%2]").arg(k).arg(hits_.size());
}

void VxeSearchBar::refreshCounter() {
  counter_->setText(counterText());
}

void VxeSearchBar::clearContent() {
  hits_.clear();
  VxeController *c = scope_->controller();
  if (!c) return;
  c->highlightSet(std::nullopt);
  c->doc->markingClear(MarkingType::find);
}

void VxeSearchBar::cleanup() {
  if (!cleanupPending_ || !scope_) return;
  cleanupPending_ = false;
  scope_->searchBarKey.detach(this);  // closed: no longer the editor's bar
  clearContent();
  VxeController *c = scope_->controller();
  if (!c) return;
  // At once rather than after the frame: nothing here outlives the document to do it later.
  c->doc->markingShow(std::nullopt);
}

void VxeSearchBar::doFinish() {
  scope_->searchRequest.notifyListeners(false);
}
