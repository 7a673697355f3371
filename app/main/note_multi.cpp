#include "app/main/note_multi.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/note/note_data.h"
#include "app/note/share.h"
#include "vxstore/setting.h"

namespace {
QString tabName(const NoteData *data) {
  return data->item->isNew() ? QString() : data->item->getName();
}
}  // namespace

NoteMulti::NoteMulti(NoteDataBulk &bulk, FrameOf genNoteEdit, QWidget *parent)
    : QWidget(parent), bulk_(bulk), genNoteEdit_(std::move(genNoteEdit)), stack_(new QStackedWidget(this)) {
  setObjectName(QStringLiteral("noteTab/noteMulti"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(stack_, 1);
  refresh();
}

void NoteMulti::tabBarPlace() {
  const bool tabbed = Setting::g() && Setting::g()->noteTab;
  if (tabbed == bool(tabs_)) return;
  if (!tabbed) {
    delete tabs_;
    tabs_ = nullptr;
    return;
  }
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("noteTab/noteTabs"));
  tabs_->setFixedHeight(20);
  tabs_->setExpanding(false);
  static_cast<QVBoxLayout *>(layout())->insertWidget(0, tabs_);
}

QWidget *NoteMulti::shownFrame() const {
  return stack_->currentWidget();
}

void NoteMulti::refresh() {
  const std::vector<NoteData *> &notes = bulk_.notes();
  tabBarPlace();
  NoteData *shown = nullptr;
  if (tabs_) {
    if (tabs_->count() != int(notes.size())) {
      while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
      for (NoteData *data : notes) tabs_->addTab(tabName(data));
    } else {
      for (int i = 0; i < int(notes.size()); ++i) tabs_->setTabText(i, tabName(notes[size_t(i)]));
    }
    if (!notes.empty()) tabs_->setCurrentIndex(bulk_.index());
    shown = bulk_.noteCur();
  } else if (!notes.empty()) {
    shown = notes.front();
  }
  // The stack holds only the frame shown; the host owns every frame and deletes it itself. The
  // frame already shown stays: taken out, it would lose the keyboard focus.
  QWidget *frame = shown ? genNoteEdit_(shown) : nullptr;
  if (stack_->count() == 1 && stack_->widget(0) == frame) return;
  while (stack_->count() > 0) stack_->removeWidget(stack_->widget(0));
  if (frame) {
    stack_->addWidget(frame);
    stack_->setCurrentWidget(frame);
  }
}
