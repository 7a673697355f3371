#include "app/notetab/tree_header.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

#include "app/guarded.h"
#include "app/notetab/header_icon.h"
#include "app/notetab/note_tab_state.h"
#include "cobase/ml.h"
#include "vxstore/setting.h"

NoteTreeHeader::NoteTreeHeader(NoteTabState &tab, QWidget *parent)
    : QWidget(parent), tab_(tab), tag_(new QToolButton(this)) {
  setObjectName(QStringLiteral("noteTab/treeHeader"));
  setFixedHeight(kHeight);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 0);
  tag_->setObjectName(QStringLiteral("btnTag"));
  tag_->setToolTip(ml("Show Note Tag List"));
  connect(tag_, &QToolButton::clicked, this, [this] { appSpawn(tab_.tagSet(!tab_.tagListVisible)); });
  row->addWidget(tag_);
  auto *today = new QToolButton(this);
  today->setObjectName(QStringLiteral("btnTodayNote"));
  today->setToolTip(ml("Today Note"));
  today->setIcon(headerIcon(QStringLiteral("today"), Qt::gray));
  connect(today, &QToolButton::clicked, this, [this] { appSpawn(todayNote()); });
  row->addWidget(today);
  if (Setting::g()->isDev()) {
    auto *study = new QToolButton(this);
    study->setObjectName(QStringLiteral("btnStudy"));
    study->setToolTip(ml("Study"));
    study->setIcon(headerIcon(QStringLiteral("lightbulb"), Qt::gray));
    connect(study, &QToolButton::clicked, this, &NoteTreeHeader::treeRepaint);
    row->addWidget(study);
  }
  row->addStretch(1);
  connect(&tab_, &NoteTabState::refreshed, this, &NoteTreeHeader::refresh);
  refresh();
}

void NoteTreeHeader::refresh() {
  tag_->setIcon(
      headerIcon(QStringLiteral("tag"), tab_.tagListVisible ? QColor(33, 150, 243) : QColor(Qt::gray)));
}

QCoro::Task<> NoteTreeHeader::todayNote() {
  QPointer<NoteTabState> tab(&tab_);
  tab_.setCurGroup(std::make_shared<TreeGroup>(QStringLiteral("change"), TreeGroupType::all, nullptr));
  co_await tab_.listRebuild();
  if (!tab) co_return;
  emit tab->refreshed();
  co_await tab->openNote(QStringLiteral("dailyMemo"), std::nullopt);
}
