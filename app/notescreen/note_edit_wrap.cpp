#include "app/notescreen/note_edit_wrap.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/notescreen/note_enc.h"
#include "app/notescreen/note_tags.h"
#include "app/notescreen/save_button.h"
#include "app/notescreen/title_buttons.h"
#include "app/notescreen/title_editor.h"
#include "app/notescreen/title_state.h"
#include "app/notetab/panel_dialogs.h"
#include "cobase/cl.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/items/icon_font.h"
#include "vxnote/note.h"

QString toString(NoteEditEvent event) {
  switch (event) {
    case NoteEditEvent::encRefresh:
      return QStringLiteral("NoteEditEvent.encRefresh");
    case NoteEditEvent::encChangedPw:
      return QStringLiteral("NoteEditEvent.encChangedPw");
    case NoteEditEvent::mouseEnter:
      return QStringLiteral("NoteEditEvent.mouseEnter");
  }
  return {};
}

namespace {

// The lock button: unlocks a locked note with a typed password, locks an unlocked one. Its
// waits last as long as `frame`, the frame of the host's open note (the button itself goes
// with every rebuild of the frame).
QPushButton *encButton(QObject *frame, NoteScreenHost *host,
                       const std::function<void(NoteEditEvent)> &onEvent, QWidget *parent) {
  NoteItem::Ptr note = host->item();
  // A lock with a plus while locked, a crossed-out lock while open.
  auto *button = new QPushButton(materialGlyphText(note->isLocked() ? QStringLiteral("enhanced_encryption")
                                                                    : QStringLiteral("no_encryption")),
                                 parent);
  button->setFont(materialIconFont(20));
  button->setObjectName(QStringLiteral("encIconKey"));
  button->setToolTip(note->isLocked() ? ml("Click to decrypt the note")
                                      : ml("Click to hide the note content"));
  QObject::connect(button, &QPushButton::clicked, button, [frame, host, onEvent] {
    auto run = [](QObject *frame, NoteScreenHost *host,
                  std::function<void(NoteEditEvent)> onEvent) -> QCoro::Task<> {
      NoteItem::Ptr note = host->item();
      if (note->isLocked()) {
        CuInputOptions options;
        options.pw = true;
        const QString title = ml("Input password");
        const QString header;
        std::optional<QString> pw =
            co_await whileAlive(frame, PanelDialogs::g().input(title, header, options));
        if (!pw) co_return;
        const EncUnlock result = encUnlock(*note, *pw);
        if (result == EncUnlock::invalidPassword) {
          PanelDialogs::g().information(ml("Decryption"), ml("Invalid password"));
          co_return;
        }
        if (result == EncUnlock::broken) {
          const std::runtime_error error("the stored content cannot be decrypted");
          PanelDialogs::g().failure(ml("Decryption"), ml("It's an invalid password or a broken note"), error);
          co_return;
        }
      } else {
        co_await whileAlive(frame, host->save());
        encLock(*note);
      }
      // The reload replaces the frame; the host stays.
      co_await host->reinit();
      if (onEvent) onEvent(NoteEditEvent::encRefresh);
    };
    appSpawn(run(frame, host, onEvent));
  });
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(button, &QPushButton::customContextMenuRequested, button, [frame, host, button] {
    if (host->item()->isLocked())
      button->click();
    else
      appSpawn(encPopupMenu(frame, host, button->mapToGlobal(QPoint(40, 0))));
  });
  return button;
}

// Before a sub-note's title: opens the note it belongs to. None for any other note.
QPushButton *subButton(const NoteItem &note, QWidget *parent) {
  const bool sub = note.rec.ktype == NoteType::memoSub || note.rec.ktype == NoteType::noteSub;
  NoteItem *owner = sub ? note.parentItem() : nullptr;
  if (!owner) return nullptr;
  auto *button = new QPushButton(QStringLiteral("Sub"), parent);
  button->setObjectName(QStringLiteral("btnSubParent"));
  button->setFixedSize(40, 20);
  button->setToolTip(owner->getName());
  button->setStyleSheet(
      QStringLiteral("QPushButton{background:#9E9E9E;color:white;border:none;font-size:10px;}"));
  const QString ownerGsId = owner->gsId();
  QObject::connect(button, &QPushButton::clicked, button, [ownerGsId] {
    ClLogger(QStringLiteral("noteTitleRow")).d(QStringLiteral("sub: open parent note"));
    appSpawn(VxeTunnel::g().openNote(ownerGsId));
  });
  return button;
}

QLabel *centredText(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

NotePath::NotePath(NoteScreenHost *host, QWidget *parent)
    : QWidget(parent), host_(host), label_(new QLabel(this)) {
  setObjectName(QStringLiteral("knowEdit/linePath"));
  setFixedHeight(15);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(label_);
  label_->setStyleSheet(QStringLiteral("color: grey; font-size: 11px;"));
  uiRefresh();
}

void NotePath::uiRefresh() {
  const VxeLine *focus = host_ ? host_->focusLine() : nullptr;
  label_->setText(focus ? pathBarTexts(*focus).join(QStringLiteral(" / ")) : QString());
  const int left = host_ && host_->docPadding() == DocPadding::normal ? 50 : 24;
  layout()->setContentsMargins(left, 0, 0, 0);
}

QString NotePath::text() const {
  return label_->text();
}

NoteTitleRow::NoteTitleRow(NoteScreenHost *host, bool compact, bool locked,
                           std::function<void(NoteEditEvent)> onEvent, QWidget *parent)
    : QWidget(parent),
      host_(host),
      compact_(compact),
      locked_(locked),
      onEvent_(std::move(onEvent)),
      trash_(new QLabel(ml("(In the trash)"), this)),
      edit_(new NoteTitleEdit(host, titleEditMode(*host->item(), locked), compact, this)),
      path_(new QLabel(this)),
      second_(new QWidget(this)),
      secondRow_(new QHBoxLayout(second_)) {
  setObjectName(QStringLiteral("vxeTitle"));
  setMinimumHeight(37);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto *first = new QHBoxLayout;
  if (host_->item()->attrGetBool(FieldDefBool::enc)) first->addWidget(encButton(this, host_, onEvent_, this));
  if (QPushButton *sub = subButton(*host_->item(), this)) first->addWidget(sub);
  trash_->setStyleSheet(QStringLiteral("QLabel{font-size:12px;color:grey;}"));
  first->addWidget(trash_);
  first->addWidget(edit_, 1);
  first->addWidget(path_);
  column->addLayout(first);
  column->addWidget(second_);
  secondRow_->setContentsMargins(0, 0, 0, 0);
  second_->setVisible(!compact_);
  uiRefresh();
}

void NoteTitleRow::uiRefresh() {
  NoteItem::Ptr note = host_->item();
  trash_->setVisible(note->isBinItem());
  edit_->setMode(titleEditMode(*note, locked_));
  edit_->uiRefresh();
  QString path;
  if (!compact_ && !titleIsMemo(*note) && !note->isPubItem() && !note->isBinItem()) {
    NoteItem *parent = note->parentItem();
    if (note.get() == NoteItem::noteItemDaily()) {
      path = QStringLiteral("   ") + ml("Daily notes");
    } else if (note->isNew() && note->parentNoteGroupStrId) {
      if (NoteItem *folder = Note::g()->getByGsId(QStringLiteral("u.") + *note->parentNoteGroupStrId))
        path = QStringLiteral("   /") + folder->notePath();
    } else if (parent) {
      path = QStringLiteral("   /") + parent->notePath();
    }
  }
  path_->setText(path);
  path_->setVisible(!path.isEmpty());
  while (QLayoutItem *old = secondRow_->takeAt(0)) {
    delete old->widget();
    delete old;
  }
  if (compact_) return;
  if (const std::optional<int> others = host_->coEditors();
      others && !titleIsMemo(*note) && !note->isPubItem() && !note->isBinItem()) {
    auto *joint = new QLabel(QString::number(*others + 1), second_);
    joint->setObjectName(QStringLiteral("badgeJoint"));
    joint->setToolTip(ml("Working on co-editing"));
    joint->setStyleSheet(QStringLiteral(
        "QLabel{background:#2196F3;color:white;border-radius:8px;padding:0 6px;font-size:11px;}"));
    secondRow_->addWidget(joint);
  }
  for (const TitleBadge &badge : titleBadges(*note, host_->webPage())) {
    auto *b = new QPushButton(badge.label, second_);
    b->setObjectName(QStringLiteral("badge") + badge.label);
    if (badge.label == u"Web") {
      b->setToolTip(ml("Open a document through a web browser"));
      const std::optional<QUrl> url = badge.url;
      connect(b, &QPushButton::clicked, b, [url] {
        if (url) QDesktopServices::openUrl(*url);
      });
    }
    secondRow_->addWidget(b);
  }
  if (titleIsMemo(*note) && !note->isNew()) {
    const QString tags = note->tagText.value_or(QString());
    auto *tag =
        new QPushButton(QStringLiteral("  (") + (tags.isEmpty() ? ml("Add tag") : tags) + u')', second_);
    tag->setObjectName(QStringLiteral("txtAddTag"));
    tag->setFlat(true);
    tag->setCursor(Qt::PointingHandCursor);
    NoteScreenHost *host = host_;
    connect(tag, &QPushButton::clicked, tag, [this, host] {
      auto onSaved = [this] { uiRefresh(); };
      appSpawn(tagOpenDlg(window(), host->item(), onSaved));
    });
    secondRow_->addWidget(tag);
  }
  if (!note->isNew()) {
    auto *ts = new QLabel(QStringLiteral(" ") + note->mtimeStr(), second_);
    ts->setToolTip(ml("Last modification time"));
    secondRow_->addWidget(ts);
  }
  secondRow_->addStretch(1);
}

QString NoteTitleRow::titleText() const {
  return (trash_->isVisibleTo(this) ? trash_->text() + u' ' : QString()) + edit_->text() + path_->text();
}

void NoteTitleRow::setLocked(bool locked) {
  locked_ = locked;
  edit_->setMode(titleEditMode(*host_->item(), locked_));
}

QList<QPushButton *> NoteTitleRow::badges() const {
  QList<QPushButton *> out;
  for (int i = 0; i < secondRow_->count(); ++i)
    if (auto *b = qobject_cast<QPushButton *>(secondRow_->itemAt(i)->widget()))
      if (b->objectName().startsWith(u"badge")) out << b;
  return out;
}

NoteEditWrap::NoteEditWrap(NoteScreenHost *host, bool withTitle, std::function<void(NoteEditEvent)> onEvent,
                           QWidget *parent)
    : QWidget(parent), host_(host), withTitle_(withTitle), onEvent_(std::move(onEvent)) {
  setObjectName(QStringLiteral("NoteEditWrap"));
  new QVBoxLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
  rebuild();
  // A new note is named first: its title takes the keyboard when the frame shows, so that what
  // the user types goes into the note.
  titleFirst_ = titleRow_ && state_ == u"editor" && host_->item()->isNew();
}

void NoteEditWrap::uiRefresh() {
  rebuild();
}

void NoteEditWrap::setCapturing(bool on) {
  capturing_ = on;
  rebuild();
}

NoteEditWrap::Shape NoteEditWrap::shapeNow() const {
  NoteItem::Ptr note = host_ ? host_->item() : nullptr;
  Shape shape;
  if (!note) {
    shape.state = ml("Nothing to display");
  } else if (note.get() == NoteItem::noteItemDeleted()) {
    shape.state = ml("Deleted note");
  } else if (note->isLocked()) {
    shape.state = QStringLiteral("locked");
  } else if (capturing_) {
    shape.state = QStringLiteral("exporting");
  } else {
    shape.state = QStringLiteral("editor");
    shape.editor = host_->editor();
    shape.enc = note->attrGetBool(FieldDefBool::enc);
    shape.webPage = host_->webPage();
    shape.sideBar = host_->sideBarOffered();
    shape.history = !note->pubKey;
    shape.save = NoteSaveButton::offeredFor(*note);
  }
  return shape;
}

void NoteEditWrap::rebuild() {
  const Shape shape = shapeNow();
  // The same parts again: they are refreshed where they stand, so that the title editor the
  // user may be typing in (and whoever holds it) stays.
  if (titleRow_ && shape.state == u"editor" && shape == shape_) {
    titleRow_->uiRefresh();
    if (path_) path_->uiRefresh();
    relayoutTitle();
    return;
  }
  shape_ = shape;
  if (content_) {
    // The editor belongs to the editing core: keep it alive while the frame is rebuilt.
    if (host_ && host_->editor() && host_->editor()->parent() == content_)
      host_->editor()->setParent(nullptr);
    delete content_;
  }
  titleRow_ = nullptr;
  titleButtons_ = nullptr;
  path_ = nullptr;
  content_ = new QWidget(this);
  layout()->addWidget(content_);
  auto *column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  state_ = shape.state;
  if (state_ == u"locked") {
    if (withTitle_) {
      titleRow_ = new NoteTitleRow(host_, false, false, onEvent_, content_);
      column->addWidget(titleRow_);
    }
    auto *center = new QHBoxLayout;
    center->addStretch(1);
    center->addWidget(encButton(this, host_, onEvent_, content_));
    center->addStretch(1);
    column->addStretch(1);
    column->addLayout(center);
    column->addStretch(1);
    return;
  }
  if (state_ == u"exporting") {
    column->addWidget(
        centredText(ml("Exporting...\nIt can take a few minutes depending on the document"), content_));
    return;
  }
  if (state_ != u"editor") {
    column->addWidget(centredText(state_, content_));
    return;
  }
  if (withTitle_) {
    titleRow_ = new NoteTitleRow(host_, false, false, onEvent_, content_);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(titleRow_, 1);
    titleButtons_ = new NoteTitleButtons(host_, content_);
    if (host_->sideBarOffered()) {
      auto *sideBar = new QToolButton(content_);
      sideBar->setObjectName(QStringLiteral("btnSideBar"));
      sideBar->setToolTip(ml("Show SideBar"));
      titleGlyphSet(sideBar, "dns");
      sideBar->setAutoRaise(true);
      NoteScreenHost *host = host_;
      connect(sideBar, &QToolButton::clicked, sideBar, [host] { host->sideBarShow(); });
      titleButtons_->insertBeforeLast(sideBar);
    }
    row->addWidget(titleButtons_, 0, Qt::AlignTop);
    column->addLayout(row);
    if (host_->webPage()) {
      column->addSpacing(10);
    } else {
      path_ = new NotePath(host_, content_);
      column->addWidget(path_);
      column->addSpacing(5);
      auto *divider = new QFrame(content_);
      divider->setFrameShape(QFrame::HLine);
      divider->setFixedHeight(1);
      column->addWidget(divider);
    }
  }
  if (QWidget *editor = host_->editor()) column->addWidget(editor, 1);
  relayoutTitle();
}

void NoteEditWrap::relayoutTitle() {
  if (!host_ || !titleRow_) return;
  const TitleLayout l = titleLayout(width(), host_->docWidth());
  centred_ = l.centred;
  const int side = l.centred ? std::max(0, (width() - l.contentWidth) / 2) : 20;
  const int lead = !l.centred && host_->docPadding() == DocPadding::normal ? 30 : 0;
  titleRow_->setContentsMargins(side + lead, 10, l.centred ? side : 10, 10);
  if (titleButtons_) titleButtons_->widthSet(width());
  if (path_) path_->setContentsMargins(l.centred ? side - 26 : 0, 0, l.centred ? side : 0, 0);
}

void NoteEditWrap::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  relayoutTitle();
}

void NoteEditWrap::showEvent(QShowEvent *e) {
  QWidget::showEvent(e);
  if (std::exchange(titleFirst_, false) && titleRow_) titleRow_->titleEdit()->editStart();
}

void NoteEditWrap::enterEvent(QEnterEvent *e) {
  QWidget::enterEvent(e);
  if (state_ == u"editor" && onEvent_) onEvent_(NoteEditEvent::mouseEnter);
}
