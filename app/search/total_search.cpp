#include "app/search/total_search.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/note/note_doc.h"
#include "app/routes.h"
#include "app/search/search_rows.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "render/focus_node.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/editor/editor.h"
#include "vxstore/setting.h"

namespace {

InterfaceMode settingInterfaceMode() {
  Setting *s = Setting::g();
  return s ? s->interfaceMode : InterfaceMode::mouse;
}

QFrame *divider(QWidget *parent) {
  auto *line = new QFrame(parent);
  line->setObjectName(QStringLiteral("totalSearch/divider"));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setStyleSheet(QStringLiteral("color: #e0e0e0"));
  return line;
}

QLabel *greyNotice(QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  QFont f = label->font();
  f.setPixelSize(15);
  label->setFont(f);
  label->setStyleSheet(QStringLiteral("color: gray"));
  return label;
}

/// A list tile: a click selects its group and line, a double click also goes there.
class SearchTile : public QWidget {
 public:
  std::function<void(bool twice)> onTap;
  using QWidget::QWidget;

 protected:
  void mousePressEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && onTap) appGuard([&] { onTap(false); });
  }
  void mouseDoubleClickEvent(QMouseEvent *e) override {
    if (e->button() == Qt::LeftButton && onTap) appGuard([&] { onTap(true); });
  }
};

}  // namespace

struct TotalSearch::Tile {
  int group;
  int line;  // the first line of its group's own tile (-1 when the group has none)
  QWidget *widget;
  SearchResultRow *row;  // on the group's own tile
  SearchLineRow *lineRow;
};

TotalSearch::EditController::EditController(TotalSearch *page, VxeDocUi *doc)
    : VxeController(doc, settingInterfaceMode()), page_(page) {
  searchMode = true;
}

void TotalSearch::EditController::notiLineView() {
  if (!page_ || !page_->cover_) return;
  page_->cover_ = false;
  page_->previewShow();
}

TotalSearch::TotalSearch(QWidget *parent) : QWidget(parent) {
  clearButton = new QToolButton(this);
  clearButton->setObjectName(QStringLiteral("totalSearch/clear"));
  field = new QLineEdit(this);
  field->setObjectName(QStringLiteral("totalSearch/field"));
  field->setFixedWidth(300);
  field->setPlaceholderText(ml("Search"));
  searchButton = new QToolButton(this);
  searchButton->setIcon(searchGlyphIcon(QStringLiteral("search"), searchTextColor()));
  linesButton = new QToolButton(this);
  linesButton->setToolTip(ml("Display the found lines"));
  wholeWordButton = new QToolButton(this);
  wholeWordButton->setToolTip(ml("Match Whole Word"));
  gotoButton =
      new QPushButton(searchGlyphIcon(QStringLiteral("exit_to_app"), searchTextColor()), ml("Goto"), this);
  closeButton =
      new QPushButton(searchGlyphIcon(QStringLiteral("close"), searchTextColor()), ml("Close"), this);
  auto *bar = new QHBoxLayout;
  bar->addStretch(1);
  for (QWidget *w : {static_cast<QWidget *>(clearButton), static_cast<QWidget *>(field),
                     static_cast<QWidget *>(searchButton), static_cast<QWidget *>(linesButton),
                     static_cast<QWidget *>(wholeWordButton), static_cast<QWidget *>(gotoButton)})
    bar->addWidget(w);
  bar->addSpacing(10);
  bar->addWidget(closeButton);
  bar->addStretch(1);

  list = new QScrollArea(this);
  list->setObjectName(QStringLiteral("totalSearch/list"));
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list->setWidgetResizable(true);
  list->setFrameShape(QFrame::NoFrame);
  auto *content = new QWidget(list);
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  column_->addStretch(1);
  list->setWidget(content);

  auto *preview = new QWidget(this);
  previewBox_ = new QGridLayout(preview);
  previewBox_->setContentsMargins(0, 0, 0, 0);
  previewNotice = greyNotice(preview);
  previewBox_->addWidget(previewNotice, 0, 0);
  coverView_ = new QWidget(preview);  // over the editor, in the page's own colour
  coverView_->setAutoFillBackground(true);
  previewBox_->addWidget(coverView_, 0, 0);
  previewFocus_ = std::make_unique<FocusNode>();

  auto *page = new QVBoxLayout(this);
  page->addLayout(bar);
  page->addWidget(divider(this));
  page->addWidget(list, 1);
  page->addWidget(divider(this));
  page->addWidget(preview, 1);

  delay_.setSingleShot(true);
  connect(&delay_, &CoTimer::timeout, this, [this] { appSpawn(runSearch()); });
  // Every change the field announces, the caret's moves too, restarts the pause.
  connect(field, &QLineEdit::textChanged, this, [this] {
    optionsShow();
    doSearch();
  });
  connect(field, &QLineEdit::cursorPositionChanged, this, [this] { doSearch(); });
  connect(searchButton, &QToolButton::clicked, this, [this] { doSearch(); });
  connect(clearButton, &QToolButton::clicked, this, [this] {
    setSearchText(QString());
    doSearch();
  });
  connect(linesButton, &QToolButton::clicked, this, [this] {
    appSpawn([](QPointer<TotalSearch> self) -> QCoro::Task<> {
      Setting *s = Setting::g();
      const bool on = !s->searchShowLines;
      co_await s->dbUpdateSearchShowLines(on);
      if (!self) co_return;
      self->optionsShow();
      self->doSearch();
    }(this));
  });
  connect(wholeWordButton, &QToolButton::clicked, this, [this] {
    Setting *s = Setting::g();
    s->searchWholeWord = !s->searchWholeWord;
    optionsShow();
    doSearch();
  });
  connect(gotoButton, &QPushButton::clicked, this, [this] { appSpawn(handleGoto()); });
  connect(closeButton, &QPushButton::clicked, this, [this] { close(); });

  optionsShow();
  previewShow();
  setFocusProxy(field);
  qApp->installEventFilter(this);
}

TotalSearch::~TotalSearch() {
  // The field loses the focus when the widget base deletes it, after the members went: its
  // caret move must not ask for a search then (the pause's timer would be armed in freed memory).
  field->disconnect(this);
  qApp->removeEventFilter(this);
  // The preview reads its controller and document: it goes first.
  delete editor_;
}

void TotalSearch::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  if (!shownOnce_) field->setFocus();
  shownOnce_ = true;
}

QString TotalSearch::searchText() const {
  return field->text();
}

void TotalSearch::setSearchText(const QString &text) {
  field->setText(text);
}

void TotalSearch::doSearch() {
  delay_.start(kSearchDelayMs);
}

QCoro::Task<> TotalSearch::runSearch() {
  QPointer<TotalSearch> self(this);
  delay_.stop();
  Setting *s = Setting::g();
  const bool wholeWord = s && s->searchWholeWord;
  QString text = searchText();
  lastAsked_ = text;
  std::vector<SearchItem> results;
  const bool done = co_await NoteHelper::g()->doSearch(results, std::move(text), wholeWord);
  // A search asked for while another ran is folded into that one, which shows the results.
  if (!self || !done) co_return;
  // The run that ends last searched the newest text asked for.
  groups_ = searchGroupsArrange(std::move(results), lastAsked_);
  ++generation_;
  loaded_.clear();
  cover_ = true;  // the preview shows a note of these results only once one is clicked
  selGroup_ = groups_.empty() ? -1 : 0;
  selLine_ = groups_.empty() || groups_[0].lines.empty() ? -1 : 0;
  listRebuild();
  previewShow();
}

void TotalSearch::listRebuild() {
  tiles_.clear();
  while (column_->count() > 1) {
    QLayoutItem *item = column_->takeAt(0);
    delete item->widget();
    delete item;
  }
  QWidget *content = list->widget();
  const bool showLines = !Setting::g() || Setting::g()->searchShowLines;
  int at = 0;
  for (int g = 0; g < int(groups_.size()); ++g) {
    const MySearchGroup &group = groups_[g];
    for (int l = group.lines.empty() ? -1 : 0; l < int(group.lines.size()); ++l) {
      auto *tile = new SearchTile(content);
      auto *box = new QVBoxLayout(tile);
      box->setContentsMargins(0, 0, 0, 0);
      box->setSpacing(0);
      SearchResultRow *row = nullptr;
      if (l <= 0) {
        row = new SearchResultRow(*group.found, tile);
        box->addWidget(row);
      }
      SearchLineRow *lineRow = nullptr;
      if (l >= 0) {
        lineRow = new SearchLineRow(group.lines[l].text, tile);
        box->addWidget(lineRow);
      }
      tile->setObjectName(l >= 0 ? QStringLiteral("totalSearch/line/") + group.lines[l].text
                                 : QStringLiteral("totalSearch/group"));
      tile->onTap = [this, g, l](bool twice) { appSpawn(tap(g, l, twice)); };
      column_->insertWidget(at++, tile);
      tiles_.push_back(Tile{g, l, tile, row, lineRow});
    }
    if (showLines) {
      column_->insertWidget(at++, divider(content));
    } else {
      column_->insertSpacing(at++, 3);
    }
  }
  selectionShow();
}

QWidget *TotalSearch::tileOf(int group, int line) const {
  for (const Tile &t : tiles_)
    if (t.group == group && (t.line == line || (line < 0 && t.row))) return t.widget;
  return nullptr;
}

void TotalSearch::selectionShow() {
  for (const Tile &t : tiles_) {
    if (t.row) t.row->setSelected(t.group == selGroup_);
    if (t.lineRow) t.lineRow->setSelected(t.group == selGroup_ && t.line == selLine_);
  }
}

void TotalSearch::optionsShow() {
  Setting *s = Setting::g();
  auto paint = [](QToolButton *b, const char *glyph, bool on) {
    b->setIcon(searchGlyphIcon(QLatin1String(glyph), on ? searchTextColor() : QColor(Qt::gray)));
  };
  paint(clearButton, "close", !searchText().isEmpty());
  paint(linesButton, "list", !s || s->searchShowLines);
  paint(wholeWordButton, "abc", s && s->searchWholeWord);
}

void TotalSearch::previewShow() {
  const bool none = selGroup_ < 0;
  const bool folder = !none && groups_[selGroup_].isFolder();
  previewNotice->setText(none ? ml("Nothing to display") : ml("Note Group"));
  previewNotice->setVisible(none || folder);
  const bool note = !none && !folder;
  if (editor_) editor_->setVisible(note);
  // Without a note loaded yet the cover alone stands for the editor.
  coverView_->setVisible(note && (cover_ || !editor_));
  if (note) coverView_->raise();
}

void TotalSearch::scrollToSelection() {
  QWidget *tile = tileOf(selGroup_, selLine_);
  if (!tile) return;
  const int margin = std::max(0, (list->viewport()->height() - tile->height()) / 2);
  list->ensureWidgetVisible(tile, 0, margin);
}

bool TotalSearch::eventFilter(QObject *watched, QEvent *event) {
  // Every key of the application reaches the page once, on its way to the focused widget.
  QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : window();
  if (event->type() == QEvent::KeyPress && watched == receiver && isVisible() &&
      receiver->window() == window()) {
    bool used = false;
    appGuard([&] { used = onKey(static_cast<QKeyEvent *>(event)->key()); });
    if (used) return true;
  }
  return QWidget::eventFilter(watched, event);
}

bool TotalSearch::onKey(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    appSpawn(handleGoto());
    return true;
  }
  if (key != Qt::Key_Down && key != Qt::Key_Up) return false;
  if (selGroup_ < 0) return false;
  const int count = int(groups_[selGroup_].lines.size());
  if (key == Qt::Key_Down) {
    if (selLine_ >= 0 && selLine_ + 1 < count) {
      keySelect(selGroup_, selLine_ + 1);
    } else if (selGroup_ + 1 < int(groups_.size())) {
      keySelect(selGroup_ + 1, groups_[selGroup_ + 1].lines.empty() ? -1 : 0);
    } else {
      return false;
    }
  } else {
    if (selLine_ > 0) {
      keySelect(selGroup_, selLine_ - 1);
    } else if (selGroup_ > 0) {
      keySelect(selGroup_ - 1, int(groups_[selGroup_ - 1].lines.size()) - 1);
    } else {
      return false;
    }
  }
  return true;
}

void TotalSearch::keySelect(int group, int line) {
  selGroup_ = group;
  selLine_ = line;
  // The preview editor would move its caret with the same key.
  if (controller_ && previewFocus_->hasFocus()) controller_->keyIgnoreOnce();
  selectionShow();
  scrollToSelection();
}

QCoro::Task<std::optional<LoadedSearchNote>> TotalSearch::noteOf(int group) {
  QPointer<TotalSearch> self(this);
  const QString strId = groups_[group].strId();
  if (auto it = loaded_.find(strId); it != loaded_.end()) {
    std::optional<LoadedSearchNote> cached = it->second;  // a copy: co_return moves what it names
    co_return cached;
  }
  std::optional<LoadedSearchNote> loaded = co_await searchNoteLoad(strId);
  if (self && loaded) loaded_[strId] = *loaded;
  co_return loaded;
}

QCoro::Task<> TotalSearch::tap(int group, int line, bool twice) {
  if (group < 0 || group >= int(groups_.size())) co_return;
  const MySearchGroup &g = groups_[group];
  if (line < 0 && !g.lines.empty()) line = 0;
  if (group != selGroup_) cover_ = true;
  selGroup_ = group;
  selLine_ = line;
  selectionShow();
  previewShow();
  if (twice) {
    co_await handleGoto();
    co_return;
  }
  co_await previewUpdate();
}

QCoro::Task<> TotalSearch::previewUpdate() {
  const int group = selGroup_;
  if (group < 0 || groups_[group].isFolder()) co_return;
  const int generation = generation_;
  QCoro::Task<std::optional<LoadedSearchNote>> loading = noteOf(group);
  const std::optional<LoadedSearchNote> note = co_await whileAlive(this, std::move(loading));
  // A newer search or selection replaced what this update was for.
  if (!note || generation_ != generation || selGroup_ != group) co_return;
  if (!controller_ || controller_->doc != note->doc.get()) {
    delete editor_;
    editor_ = nullptr;
    controller_ = std::make_unique<EditController>(this, note->doc.get());
    previewDoc_ = note->doc;
    VxeEditor::Config config;
    config.controller = controller_.get();
    config.focusNode = previewFocus_.get();
    config.editMode = VxeEditMode::readOnly();
    editor_ = new VxeEditor(config, previewBox_->parentWidget());
    previewBox_->addWidget(editor_, 0, 0);
  }
  previewShow();
  editor_->setFocus();
  const VxeLine *line = nullptr;
  if (selLine_ >= 0)
    if (VxeSubDoc *sd = note->doc->rootSubDoc()) line = sd->lineByUid(groups_[group].lines[selLine_].uid);
  const int at = line ? line->docOffset() : 0;
  QPointer<EditController> controller(controller_.get());
  QTimer::singleShot(0, this, [controller, at] {
    if (controller) controller->updateSelection(TextSelection::collapsed(at));
  });
}

QCoro::Task<> TotalSearch::handleGoto() {
  if (selGroup_ < 0 || closed_) co_return;
  const int group = selGroup_;
  std::optional<qint64> lineUid;
  if (selLine_ >= 0) lineUid = groups_[group].lines[selLine_].uid;
  QCoro::Task<std::optional<LoadedSearchNote>> loading = noteOf(group);
  const std::optional<LoadedSearchNote> note = co_await whileAlive(this, std::move(loading));
  if (!note || closed_) co_return;
  finish(QVariant::fromValue(ResultSearch{note->item, lineUid, searchText()}));
}

void TotalSearch::close() {
  finish(QVariant());
}

void TotalSearch::finish(const QVariant &result) {
  if (closed_) return;
  closed_ = true;
  delay_.stop();
  emit finished(result);
  if (AppNavigator *nav = AppNavigator::of(this)) nav->pop(result);
}
