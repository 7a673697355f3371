#include "app/history/note_history.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/notetab/item_action.h"
#include "app/notetab/panel_dialogs.h"
#include "app/routes.h"
#include "cobase/clock.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu.h"
#include "coui/wheel_accel.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/stored/line_map.h"
#include "vxdoc/stored/lines2root.h"
#include "vxedit/editor/editor.h"
#include "vxedit/items/icon_font.h"
#include "vxedit/lines/doc_ui.h"
#include "vxnote/note.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

InterfaceMode interfaceMode() {
  const Setting *s = Setting::g();
  return s ? s->interfaceMode : InterfaceMode::mouse;
}

QFrame *line(QFrame::Shape shape, QWidget *parent) {
  auto *divider = new QFrame(parent);
  divider->setFrameShape(shape);
  return divider;
}

/// A line entry under a version: indented, a narrow label, the text in grey on one line.
QWidget *lineEntryView(const HistoryLineEntry &entry, QWidget *parent) {
  auto *row = new QWidget(parent);
  row->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(15, 0, 0, 0);
  layout->setSpacing(0);
  if (entry.style == HistoryLineEntry::Style::check) {
    auto *box = new QCheckBox(row);
    box->setTristate(entry.tristate);
    box->setCheckState(entry.checkState == 1   ? Qt::Checked
                       : entry.checkState == 2 ? Qt::PartiallyChecked
                                               : Qt::Unchecked);
    box->setFixedWidth(17);
    layout->addWidget(box);
  } else {
    auto *label = new QLabel(entry.label, row);
    label->setFixedWidth(17);
    layout->addWidget(label);
  }
  auto *text = new QLabel(row);
  text->setObjectName(QStringLiteral("historyLineText"));
  QFont font = text->font();
  font.setStrikeOut(entry.style != HistoryLineEntry::Style::plain);
  text->setFont(font);
  text->setStyleSheet(QStringLiteral("color: grey;"));
  text->setText(text->fontMetrics().elidedText(entry.text, Qt::ElideRight, 400));
  text->setToolTip(entry.text);
  layout->addWidget(text, 1);
  return row;
}

}  // namespace

NoteHistory::NoteHistory(QString strId, QWidget *parent)
    : QWidget(parent),
      strId_(std::move(strId)),
      title_(new QLabel(this)),
      stack_(new QStackedWidget(this)),
      list_(new QListWidget),
      divider_(line(QFrame::VLine, this)),
      preview_(new QWidget),
      showLinesBox_(new QCheckBox(ml("Show lines"), this)),
      serverBox_(new QCheckBox(ml("Server history"), this)),
      restore_(new QPushButton(ml("Restore"), this)) {
  setObjectName(QStringLiteral("noteHistoryScaffold"));
  focus_.setObjectName(QStringLiteral("focus/historyDlg"));
  // An empty placeholder until a version is selected.
  doc_ = std::make_unique<VxeDocUi>();
  doc_->initRoot(genTitleLineNode(Json::array({""})), false);
  controller_ = std::make_unique<HistoryVxeController>(doc_.get(), interfaceMode());

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QHBoxLayout *barRow = pageBar(this, column, QStringLiteral("noteHistory/appBar"));
  title_->setObjectName(QStringLiteral("noteHistory/title"));
  barRow->addWidget(title_, 1);

  auto *progress = new QLabel(QStringLiteral("..."));
  progress->setObjectName(QStringLiteral("noteHistory/progress"));
  progress->setAlignment(Qt::AlignCenter);
  stack_->addWidget(progress);
  auto *content = new QWidget;
  auto *contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(0, 0, 0, 0);
  auto *body = new QHBoxLayout;
  list_->setObjectName(QStringLiteral("noteHistoryScroll"));
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setTextElideMode(Qt::ElideRight);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  if (const Setting *s = Setting::g()) wheelAccel(list_, int(s->wheelAccel));
  connect(list_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { appGuard([&] { listTapped(item); }); });
  body->addWidget(list_, 1);
  body->addWidget(divider_);
  auto *previewColumn = new QVBoxLayout(preview_);
  previewColumn->setContentsMargins(0, 0, 0, 0);
  auto *closeRow = new QHBoxLayout;
  closeRow->addStretch(1);
  auto *close = new QToolButton(preview_);
  close->setObjectName(QStringLiteral("btnPreviewClose"));
  const char32_t closeGlyph = materialGlyph(QStringLiteral("close")).value_or(IconGlyph{}).codePoint;
  close->setFont(materialIconFont(20));
  close->setText(QString::fromUcs4(&closeGlyph, 1));
  close->setAutoRaise(true);
  connect(close, &QToolButton::clicked, this, [this] { previewClose(); });
  closeRow->addWidget(close);
  previewColumn->addLayout(closeRow);
  body->addWidget(preview_, 3);
  contentColumn->addLayout(body, 1);
  contentColumn->addWidget(line(QFrame::HLine, content));
  auto *bottom = new QHBoxLayout;
  showLinesBox_->setObjectName(QStringLiteral("noteHistory/showLines"));
  serverBox_->setObjectName(QStringLiteral("noteHistory/serverHistory"));
  restore_->setObjectName(QStringLiteral("btnRestore"));
  restore_->setFixedWidth(130);
  bottom->addWidget(showLinesBox_);
  bottom->addWidget(serverBox_);
  bottom->addStretch(1);
  bottom->addWidget(restore_);
  contentColumn->addLayout(bottom);
  stack_->addWidget(content);
  column->addWidget(stack_, 1);

  showLinesBox_->setChecked(showLines_);
  connect(showLinesBox_, &QCheckBox::clicked, this, [this](bool on) { setShowLines(on); });
  connect(serverBox_, &QCheckBox::clicked, this, [this](bool on) { setServerHistory(on); });
  connect(restore_, &QPushButton::clicked, this, [this] { appSpawn(handleRestore()); });
  rebuild();
  // The note loads once the page stands in its navigator.
  QTimer::singleShot(0, this, [this] { appSpawn(start()); });
}

void NoteHistory::defineRoute(RouteTable &table) {
  table.define(
      QStringLiteral("know/history"),
      [](const RouteArgs &route) { return new NoteHistory(route.params.value(QStringLiteral("sid"))); },
      {QStringLiteral("sid")});
}

NoteHistory::~NoteHistory() {
  // The editor reads the controller and the document: it goes first.
  delete editor_;
}

QCoro::Task<> NoteHistory::start() {
  const QString strId = strId_;
  auto load = [&strId](Txn txn) -> QCoro::Task<NoteItem::Ptr> {
    NoteItem::Ptr item = co_await Note::g()->loadSafeByStrId(txn, strId);
    co_return item;
  };
  QCoro::Task<NoteItem::Ptr> loading = Db::g()->trans(load);
  NoteItem::Ptr item = co_await whileAlive(this, std::move(loading));
  if (!item) throw std::runtime_error(("the note " + strId + " is not stored").toStdString());
  note_ = item;
  co_await refreshList();
}

QCoro::Task<> NoteHistory::refreshList() {
  if (!note_) co_return;
  QPointer<NoteHistory> self(this);
  const int load = ++loads_;
  NoteItem::Ptr note = note_;
  const bool server = serverHistory_;
  const QString loading = ml("Loading...");
  QPointer<CuDialog> waiting = waitingDialog(this, loading);
  std::optional<std::vector<HistoryVersion>> fresh;
  std::optional<std::runtime_error> failure;
  try {
    std::vector<RecordComOld> records = co_await historyFetch(*note, server);
    fresh = historyCompare(std::move(records));
  } catch (const std::exception &e) {
    failure.emplace(e.what());
  }
  if (waiting) waiting->closeWith();
  if (!self || load != loads_) co_return;
  if (failure) {
    logger_.ex(QStringLiteral("refreshList"), *failure);
    PanelDialogs::g().failure(ml("Note History"), ml("Failed to refresh history"), *failure);
  } else {
    versions_ = std::move(fresh);
  }
  rebuild();
}

void NoteHistory::setShowLines(bool on) {
  showLines_ = on;
  rebuild();
  appSpawn(refreshList());
}

void NoteHistory::setServerHistory(bool on) {
  serverHistory_ = on;
  rebuild();
  appSpawn(refreshList());
}

void NoteHistory::rebuild() {
  stack_->setCurrentIndex(versions_ ? 1 : 0);
  title_->setText(QStringLiteral("History - ") + (note_ ? note_->getName() : QString()));
  showLinesBox_->setChecked(showLines_);
  serverBox_->setChecked(serverHistory_);
  restore_->setEnabled(restoreEnabled_);
  divider_->setVisible(selected_.has_value());
  preview_->setVisible(selected_.has_value());
  if (versions_) listBuild();
}

void NoteHistory::listBuild() {
  const int scroll = list_->verticalScrollBar() ? list_->verticalScrollBar()->value() : 0;
  list_->clear();
  rowTargets_.clear();
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(CoClock::nowMs());
  for (size_t i = 0; i < versions_->size(); ++i) {
    const HistoryVersion &version = (*versions_)[i];
    const int firstRow = list_->count();
    try {
      const bool summary = showLines_ && version.changes;
      auto *entry = new QListWidgetItem(historyVersionTitle(version, summary, now), list_);
      const bool chosen = selected_ && selected_->sameAs(version);
      entry->setForeground(chosen ? AppTheme::g().markColor() : palette().color(QPalette::Text));
      rowTargets_.emplace_back(i, std::nullopt);
      if (!summary) continue;
      for (const HistoryLineEntry &lineEntry : historyLineEntries(*version.changes)) {
        auto *row = new QListWidgetItem(list_);
        QWidget *view = lineEntryView(lineEntry, list_);
        row->setSizeHint(view->sizeHint());
        list_->setItemWidget(row, view);
        rowTargets_.emplace_back(i, lineEntry.lineUid);
      }
    } catch (const std::exception &e) {
      logger_.ex(QStringLiteral("createList"), e);
      while (list_->count() > firstRow) delete list_->takeItem(list_->count() - 1);
      rowTargets_.resize(size_t(firstRow));
      auto *broken =
          new QListWidgetItem(QStringLiteral("broken note - ") + QString::fromUtf8(e.what()), list_);
      broken->setForeground(QColor(Qt::red));
      QFont font = broken->font();
      font.setPixelSize(13);
      broken->setFont(font);
      broken->setFlags(Qt::ItemIsEnabled);
      rowTargets_.emplace_back(i, std::nullopt);
    }
  }
  if (list_->verticalScrollBar()) list_->verticalScrollBar()->setValue(scroll);
}

void NoteHistory::listTapped(QListWidgetItem *item) {
  const int row = list_->row(item);
  if (row < 0 || size_t(row) >= rowTargets_.size() || !versions_) return;
  const auto [index, lineUid] = rowTargets_[size_t(row)];
  const HistoryVersion version = (*versions_)[index];
  selectOld(version, lineUid);
}

void NoteHistory::selectOld(const HistoryVersion &version, std::optional<qint64> lineUid) {
  restoreEnabled_ = true;
  selected_ = version;
  const Json decoded = version.decoded();
  if (HistoryVersion::encrypted(decoded["attr"])) {
    PanelDialogs::g().toast(ml("Encrypted note history view is not supported yet."));
    rebuild();
    return;
  }
  const Json &data = decoded["data"];
  if (data.contains("root") && data["root"].is_object())
    previewMake(data["root"]);
  else if (data.contains("lines"))
    previewMake(lines2root(data["lines"]));
  else
    throw std::runtime_error("the version has neither \"root\" nor \"lines\"");
  rebuild();
  const VxeLine *at = lineUid ? doc_->lineByUid(*lineUid) : nullptr;
  const int offset = at ? at->docOffset() : 0;
  // A quiet move: no focus-line notice, and the caret is not scrolled into view by itself.
  controller_->silent = true;
  try {
    controller_->updateSelection(TextSelection::collapsed(offset));
  } catch (...) {
    controller_->silent = false;
    throw;
  }
  controller_->silent = false;
}

void NoteHistory::previewMake(const Json &root) {
  delete editor_;
  editor_ = nullptr;
  controller_.reset();
  doc_ = std::make_unique<VxeDocUi>();
  doc_->initRoot(root, false);
  controller_ = std::make_unique<HistoryVxeController>(doc_.get(), interfaceMode());
  controller_->searchMode = true;
  VxeEditor::Config config;
  config.controller = controller_.get();
  config.focusNode = &focus_;
  config.editMode = VxeEditMode::readOnly();
  config.padding = QMarginsF(0, 0, 13, 0);
  editor_ = new VxeEditor(config, preview_);
  editor_->setObjectName(QStringLiteral("noteHistory/preview"));
  preview_->layout()->addWidget(editor_);
}

void NoteHistory::previewClose() {
  selected_.reset();
  restoreEnabled_ = false;
  rebuild();
}

QCoro::Task<> NoteHistory::handleRestore() {
  QPointer<NoteHistory> self(this);
  const QString title = ml("Restore");
  const QString question = ml("Do you want to restore it?");
  QCoro::Task<bool> asked = PanelDialogs::g().question(title, question);
  const bool yes = co_await whileAlive(this, std::move(asked));
  if (!yes || !selected_ || !note_) co_return;
  NoteItem::Ptr note = note_;
  note->initFromOldData(selected_->decoded());
  auto work = [note](Txn txn) -> QCoro::Task<> { co_await note->doUpdate(txn); };
  const std::optional<QString> uncaught;
  co_await itemActionOn(uncaught, *note, work);
  PanelDialogs::g().information(QStringLiteral("Restore"), QStringLiteral("Successfully recovered"));
  if (!self) co_return;
  if (AppNavigator *nav = AppNavigator::of(this)) nav->closeScreen(this);
}
