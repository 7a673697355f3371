#include "app/insertdlg/line_tag_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/note/note_host.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/cu.h"
#include "coui/cu_dialog.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/line_attr.h"
#include "vxdoc/core/line_event.h"
#include "vxdoc/core/sub_doc.h"
#include "vxnote/note.h"
#include "vxnote/note_helper.h"
#include "vxnote/note_root.h"
#include "vxstore/db.h"

namespace {

constexpr int kRowHeight = 30;

QString tagName(const NoteItem &tag) {
  return tag.attrGetStr(FieldDefStr::name).value_or(QString());
}
QString tagDescription(const NoteItem &tag) {
  return tag.attrGetStr(FieldDefStr::dsc).value_or(QString());
}

/// One tag's row: a tap toggles and closes, the check box toggles, a secondary press or a long
/// press opens the row menu.
class TagRow : public QWidget {
 public:
  TagRow(LineTag *panel, NoteItem::Ptr tag, bool highlighted, QWidget *parent)
      : QWidget(parent), panel_(panel), tag_(std::move(tag)) {
    setObjectName(QStringLiteral("lineTag/row"));
    setFixedHeight(kRowHeight);
    const bool on = panel->carries(*tag_);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    check = new QCheckBox(this);
    check->setChecked(on);
    connect(check, &QCheckBox::clicked, this, [this] { panel_->tagToggle(*tag_); });
    row->addWidget(check);
    const QString colour = on ? QStringLiteral("color: blue;") : QString();
    auto *name = new QLabel(tagName(*tag_), this);
    name->setStyleSheet("font-size: 20px;" + colour);
    row->addWidget(name);
    if (const QString dsc = tagDescription(*tag_); !dsc.isEmpty()) {
      auto *d = new QLabel(" - " + dsc, this);
      d->setStyleSheet(colour);
      row->addWidget(d);
    }
    row->addStretch(1);
    if (highlighted) {
      setAutoFillBackground(true);
      QPalette p = palette();
      p.setColor(QPalette::Window, QColor::fromRgba(0x329E9E9E));
      setPalette(p);
      setProperty("highlighted", true);
    }
    longPress_.setSingleShot(true);
    longPress_.setInterval(500);
    connect(&longPress_, &QTimer::timeout, this, [this] { menu(); });
  }
  QCheckBox *check = nullptr;

 protected:
  void mousePressEvent(QMouseEvent *e) override {
    if (e->button() == Qt::RightButton) {
      menu();
      return;
    }
    if (e->button() == Qt::LeftButton) longPress_.start();
  }
  void mouseReleaseEvent(QMouseEvent *e) override {
    if (e->button() != Qt::LeftButton || !longPress_.isActive()) return;
    longPress_.stop();
    if (rect().contains(e->position().toPoint())) panel_->rowTap(*tag_);
  }

 private:
  void menu() { appSpawn(panel_->rowMenu(tag_, mapToGlobal(QPoint(80, 0)))); }
  LineTag *panel_;
  NoteItem::Ptr tag_;
  QTimer longPress_;
};

}  // namespace

LineTag::LineTag(NoteLineRef target, std::function<void()> close, QWidget *parent)
    : QWidget(parent), target_(std::move(target)), close_(std::move(close)) {
  searchField = new QLineEdit(this);
  searchField->setObjectName(QStringLiteral("lineTag/search"));
  searchField->setPlaceholderText(ml("Search"));
  searchField->installEventFilter(this);
  connect(searchField, &QLineEdit::textChanged, this, [this] {
    tagPrepare();
    redraw();
  });
  auto *plus = new QToolButton(this);
  plus->setObjectName(QStringLiteral("lineTag/create"));
  plus->setText(QStringLiteral("+"));
  plus->setToolTip(ml("Create new tag"));
  connect(plus, &QToolButton::clicked, this, [this] { appSpawn(tagCreate()); });
  auto *top = new QHBoxLayout;
  top->addWidget(searchField, 1);
  top->addWidget(plus);

  auto *scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  listBody_ = new QWidget(scroll);
  listColumn_ = new QVBoxLayout(listBody_);
  listColumn_->setContentsMargins(0, 0, 0, 0);
  listColumn_->setSpacing(0);
  listColumn_->addStretch(1);
  scroll->setWidget(listBody_);
  auto *progress = new QProgressBar(this);
  progress->setRange(0, 0);
  progress_ = progress;

  auto *closeBtn = new CuTextButton(QStringLiteral("btnClose"), ml("Close"), [this] { close_(); });
  closeBtn->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));

  auto *column = new QVBoxLayout(this);
  column->addLayout(top);
  column->addWidget(progress_);
  column->addWidget(scroll, 1);
  column->addWidget(closeBtn, 0, Qt::AlignRight);
  scroll->hide();
  setFocusProxy(searchField);
}

QCoro::Task<> LineTag::init() {
  co_await loadTags();  // ends here when the panel went meanwhile
  VxeLine *line = target_.line();
  if (!line) {
    close_();
    co_return;
  }
  if (!line->attrGetArray()) line->opAttrSet(LineAttr::cls, Json::array(), 0);
  loaded_ = true;
  progress_->hide();
  findChild<QScrollArea *>()->show();
  redraw();
}

QCoro::Task<> LineTag::loadTags() {
  root_ = Note::g()->rootOf(0).memoLineTag;
  if (root_) {
    NoteItem *root = root_;
    auto work = [&root](Txn txn) -> QCoro::Task<> { co_await root->childLoad(txn); };
    QCoro::Task<> loaded = Db::g()->trans(work);
    co_await whileAlive(this, std::move(loaded));
  }
  tagPrepare();
}

Json LineTag::clsList() const {
  const VxeLine *line = target_.line();
  return line ? line->attrGetArray().value_or(Json::array()) : Json::array();
}

bool LineTag::carries(const NoteItem &tag) const {
  const std::string id = tag.strId().toStdString();
  for (const Json &entry : clsList())
    if (entry.is_object() && entry.value("id", std::string()) == id) return true;
  return false;
}

void LineTag::tagToggle(const NoteItem &tag) {
  VxeLine *line = target_.line();
  if (!line) {
    close_();
    return;
  }
  const std::string id = tag.strId().toStdString();
  Json list = clsList();
  auto at = std::find_if(list.begin(), list.end(),
                         [&](const Json &e) { return e.is_object() && e.value("id", std::string()) == id; });
  if (at == list.end())
    list.push_back(Json{{"id", id}});
  else
    list.erase(at);
  // A record keeps the twin replay, the joint-editing peers and undo in step with the line;
  // applying it also settles the sub-document's list of tagged lines in document order.
  VxeDoc *doc = line->doc();
  line->opAttrSet(LineAttr::cls, std::move(list), doc->genUndoUid());
  doc->notiLineEvent(line, LineEvent::tocChanged);
  line->subDoc->changeMark();
  redraw();
}

void LineTag::tagPrepare() {
  shown_.clear();
  if (root_ && root_->children)
    for (const auto &child : *root_->children) {
      auto tag = std::static_pointer_cast<NoteItem>(child);
      if (tagName(*tag).contains(searchField->text(), Qt::CaseSensitive)) shown_.push_back(tag);
    }
  if (searchField->text().isEmpty()) return;
  if (std::find(shown_.begin(), shown_.end(), highlighted_) == shown_.end())
    highlighted_ = shown_.empty() ? nullptr : shown_.front();
}

void LineTag::redraw() {
  if (!loaded_) return;
  for (QWidget *row : rows_) row->deleteLater();
  rows_.clear();
  int at = 0;
  for (const NoteItem::Ptr &tag : shown_) {
    auto *row = new TagRow(this, tag, tag == highlighted_, listBody_);
    listColumn_->insertWidget(at++, row);
    rows_.append(row);
  }
}

void LineTag::rowTap(const NoteItem &tag) {
  tagToggle(tag);
  close_();
}

bool LineTag::key(int key) {
  auto at = std::find(shown_.begin(), shown_.end(), highlighted_);
  const bool isShown = highlighted_ && at != shown_.end();
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (isShown) rowTap(*highlighted_);
      return isShown;
    case Qt::Key_Up:
      if (!isShown) return false;
      if (at != shown_.begin()) highlighted_ = *std::prev(at);
      break;
    case Qt::Key_Down:
      if (!isShown) {
        if (shown_.empty()) return false;
        highlighted_ = shown_.front();
      } else if (std::next(at) != shown_.end()) {
        highlighted_ = *std::next(at);
      }
      break;
    default:
      return false;
  }
  redraw();
  return true;
}

bool LineTag::eventFilter(QObject *watched, QEvent *event) {
  if (watched == searchField && event->type() == QEvent::KeyPress)
    if (key(static_cast<QKeyEvent *>(event)->key())) return true;
  return QWidget::eventFilter(watched, event);
}

QCoro::Task<> LineTag::tagCreate() {
  auto asked = lineTagInput(this, ml("New Tag"), QString(), QString(), ml("Create"));
  const auto input = co_await whileAlive(this, std::move(asked));
  if (!input) co_return;
  auto making = NoteHelper::g()->lineTagCreate(input->first, input->second);
  const auto made = co_await whileAlive(this, std::move(making));
  (void)made;
  co_await loadTags();
  redraw();
}

QCoro::Task<> LineTag::tagModify(NoteItem::Ptr tag) {
  auto asked = lineTagInput(this, ml("Modify Tag"), tagName(*tag), tagDescription(*tag));
  const auto input = co_await whileAlive(this, std::move(asked));
  if (!input) co_return;
  tag->attrSetStr(FieldDefStr::name, input->first);
  tag->attrSetStr(FieldDefStr::dsc,
                  input->second.isEmpty() ? std::optional<QString>() : std::optional(input->second));
  auto work = [&tag](Txn txn) -> QCoro::Task<> { co_await tag->doUpdate(txn); };
  co_await Db::g()->trans(work);
  QCoro::Task<> synced = Note::g()->env().syncGroup(0);
  co_await whileAlive(this, std::move(synced));
  tagPrepare();
  redraw();
}

QCoro::Task<> LineTag::tagDelete(NoteItem::Ptr tag) {
  const QString question = "Do you want to delete the tag[" + tagName(*tag) + "]";
  QCoro::Task<bool> asked = cuQuestion(this, ml("Delete Tag"), question);
  const bool yes = co_await whileAlive(this, std::move(asked));
  if (!yes) co_return;
  NoteRoot &root = Note::g()->rootOf(0);
  auto work = [&root, &tag](Txn txn) -> QCoro::Task<> {
    const int removed = co_await root.memoTagDelete(txn, *tag);
    (void)removed;
  };
  co_await Db::g()->trans(work);
  QCoro::Task<> synced = Note::g()->env().syncGroup(0);
  co_await whileAlive(this, std::move(synced));
  if (highlighted_ == tag) highlighted_.reset();
  tagPrepare();
  redraw();
}

QCoro::Task<> LineTag::rowMenu(NoteItem::Ptr tag, QPoint pos) {
  const QList<NoteMenuEntry> entries{
      {QStringLiteral("modify"), ml("Modify Tag"), QStringLiteral("document-edit")},
      {QStringLiteral("del"), ml("Delete Tag"), QStringLiteral("edit-delete")},
  };
  auto menu = NoteHost::g().popupMenu(entries, QPointF(pos));
  const std::optional<QString> chosen = co_await whileAlive(this, std::move(menu));
  if (!chosen) co_return;
  if (*chosen == u"modify")
    co_await tagModify(std::move(tag));
  else if (*chosen == u"del")
    co_await tagDelete(std::move(tag));
}

QCoro::Task<std::optional<std::pair<QString, QString>>> lineTagInput(QWidget *context, QString title,
                                                                     QString name, QString description,
                                                                     QString confirm) {
  auto *form = new QWidget;
  auto *nameField = new QLineEdit(name, form);
  nameField->setObjectName(QStringLiteral("tagName"));
  nameField->setPlaceholderText(ml("Tag Name"));
  auto *dscField = new QLineEdit(description, form);
  dscField->setObjectName(QStringLiteral("tagDescription"));
  dscField->setPlaceholderText(ml("Description"));
  auto *column = new QVBoxLayout(form);
  column->addWidget(nameField);
  column->addWidget(dscField);
  form->setFocusProxy(nameField);
  auto *ok = new CuTextButton(QStringLiteral("btnCreate"), ml(confirm), [form, nameField] {
    if (nameField->text().isEmpty()) return;
    if (CuDialog *dialog = CuDialog::of(form)) dialog->closeWith(true);
  });
  auto *cancel = new CuTextButton(QStringLiteral("btnCancel"), ml("Cancel"), [form] {
    if (CuDialog *dialog = CuDialog::of(form)) dialog->closeWith(false);
  });
  QPointer<QLineEdit> nameLive(nameField), dscLive(dscField);
  const CuView titleView = title, content = form;
  const QList<QWidget *> actions{ok, cancel};
  QVariant result = co_await cuDialog(context, titleView, content, actions);
  if (!result.toBool() || !nameLive || !dscLive) co_return std::nullopt;
  co_return std::pair(nameLive->text(), dscLive->text());
}

QCoro::Task<bool> popupLineTag(QWidget *context, NoteLineRef target) {
  auto *box = new QWidget;
  box->setFixedSize(800, 500);
  auto *panel = new LineTag(std::move(target), [box] {
    if (CuDialog *dialog = CuDialog::of(box)) dialog->closeWith(true);
  });
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel);
  box->setFocusProxy(panel);
  appSpawn(panel->init());
  CuDialogOptions options;
  options.enterAction = CuDialogAction::none;  // Enter belongs to the panel
  const CuView titleView = ml("Line Tag"), content = box;
  const QList<QWidget *> actions;
  QVariant result = co_await cuDialog(context, titleView, content, actions, options);
  (void)result;
  co_return true;
}
