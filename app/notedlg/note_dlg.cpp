#include "app/notedlg/note_dlg.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/note/note_controller.h"
#include "app/note/note_data.h"
#include "app/note/note_edit.h"
#include "app/note/note_host.h"
#include "app/notescreen/note_edit_wrap.h"
#include "app/notetab/panel_dialogs.h"
#include "app/notetoc/note_toc.h"
#include "cobase/errormsg.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "vxnet/res_error.h"

namespace {

QList<NoteDlg *> &openDialogs() {
  static QList<NoteDlg *> list;
  return list;
}

// The note dialog's body controller: the editor's "Show Table of content" command toggles the
// dialog's own table of contents; everything else is the note controller's.
class NoteDlgController : public NoteController {
 public:
  NoteDlgController(NoteData *data, VxeDocUi *doc, const ControllerOpt &opt, QPointer<NoteDlg> dlg)
      : NoteController(data, doc, opt), dlg_(std::move(dlg)) {}
  bool handleAction(VxeAction action, VxeViewContext context) override {
    if (action != VxeAction::showToc) return NoteController::handleAction(action, context);
    if (dlg_) dlg_->toggleToc();
    return true;
  }

 private:
  QPointer<NoteDlg> dlg_;
};

// The note data of a dialog: its body controllers are the dialog's.
class NoteDlgData : public NoteData {
 public:
  NoteDlgData(NoteItem::Ptr item, NoteDlg *dlg) : NoteData(std::move(item)), dlg_(dlg) {}
  std::unique_ptr<NoteController> controllerGen(int scrollOffset, int caretOffset) override {
    return std::make_unique<NoteDlgController>(this, noteDoc.get(), controllerOpt(scrollOffset, caretOffset),
                                               dlg_);
  }

 private:
  QPointer<NoteDlg> dlg_;
};

std::optional<QString> param(const RouteArgs &route, const char *name) {
  const auto at = route.params.constFind(QLatin1String(name));
  if (at == route.params.constEnd()) return std::nullopt;
  return *at;
}

// The text a failure is shown with: the user text of a refusal, else the error's own.
QString failureText(const std::exception &e) {
  if (const auto *refusal = dynamic_cast<const ErrorMsg *>(&e)) return refusal->toString();
  return QString::fromUtf8(e.what());
}

}  // namespace

NoteDlgArgs NoteDlgArgs::of(const RouteArgs &route) {
  NoteDlgArgs args;
  if (route.name == u"publish/:sid") {
    args.pubKey = param(route, "sid");
    args.showBack = false;
    return args;
  }
  args.sid = param(route, "sid");
  args.noteGroupSid = param(route, "noteGroupSid");
  args.pubKey = param(route, "pubKey");
  if (const std::optional<QString> line = param(route, "lineId")) {
    bool ok = false;
    const qint64 id = line->toLongLong(&ok);
    if (ok) args.lineId = id;
  }
  args.searchStr = param(route, "searchStr");
  return args;
}

QString NoteDlgArgs::key() const {
  return showBack ? QStringLiteral("memo/") + sid.value_or(QString())
                  : QStringLiteral("publish/") + pubKey.value_or(QString());
}

NoteDlg::NoteDlg(NoteDlgArgs args, QWidget *parent)
    : QWidget(parent),
      args_(std::move(args)),
      lineId_(args_.lineId),
      body_(new QWidget(this)),
      progress_(new QLabel(QStringLiteral("..."), body_)) {
  setObjectName(args_.key());
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The bar has no title: the frame shows the note's title row.
  auto *bar = new QWidget(this);
  bar->setObjectName(QStringLiteral("noteDlg/appBar"));
  bar->setFixedHeight(36);
  auto *barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(4, 0, 4, 0);
  if (args_.showBack) {
    back_ = new QToolButton(bar);
    back_->setObjectName(QStringLiteral("noteDlg/back"));
    back_->setArrowType(Qt::LeftArrow);
    back_->setAutoRaise(true);
    connect(back_, &QToolButton::clicked, this, [this] { appSpawn(closePage()); });
    barRow->addWidget(back_);
  }
  barRow->addStretch(1);
  column->addWidget(bar);
  auto *bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  progress_->setObjectName(QStringLiteral("noteDlg/progress"));
  progress_->setAlignment(Qt::AlignCenter);
  bodyColumn->addWidget(progress_);
  column->addWidget(body_, 1);
  openDialogs().append(this);
  // Opening starts once the page stands in its navigator, which a failure closes it from.
  QTimer::singleShot(0, this, [this] { appSpawn(initOpen()); });
}

NoteDlg::~NoteDlg() {
  openDialogs().removeOne(this);
  drop();
}

const QList<NoteDlg *> &NoteDlg::lst() {
  return openDialogs();
}

void NoteDlg::defineRoutes(RouteTable &table) {
  table.define(QStringLiteral("note"),
               [](const RouteArgs &route) { return new NoteDlg(NoteDlgArgs::of(route)); });
  table.define(QStringLiteral("publish/:sid"),
               [](const RouteArgs &route) { return new NoteDlg(NoteDlgArgs::of(route)); });
}

void NoteDlg::setPubKey(const QString &key) {
  if (key.isEmpty() || args_.pubKey == key) return;
  args_.pubKey = key;
  appSpawn(openPubNote());
}

QCoro::Task<> NoteDlg::initOpen() {
  if (reducedStart) {
    try {
      co_await whileAlive(this, reducedStart());
    } catch (const DisposedError &) {
      throw;
    } catch (const std::exception &e) {
      logger_.ex(QStringLiteral("reduced start"), e);
      openFailed(e);
      co_return;
    }
  }
  co_await openPubNote();
}

QCoro::Task<> NoteDlg::openPubNote() {
  const std::optional<QString> key = args_.pubKey;
  try {
    co_await whileAlive(this, openNoteInNoteDlg(key));
  } catch (const DisposedError &) {
    throw;
  } catch (const std::exception &e) {
    logger_.ex(QStringLiteral("openPubNote"), e);
    openFailed(e);
  }
}

void NoteDlg::openFailed(const std::exception &e) {
  NoteHost::g().warning(ml("Note Open Error"), failureText(e));
  closeRoute(QVariant());
}

QCoro::Task<bool> NoteDlg::openNoteInNoteDlg(std::optional<QString> pubKey) {
  if (pubKey) pubKey_ = pubKey;
  QString password;
  for (int attempt = 1;; ++attempt) {
    NoteOpenArgs open;
    open.strId = args_.sid;
    open.parentNoteGroupStrId = args_.noteGroupSid;
    open.pubKey = pubKey_;
    open.pw = password;
    std::optional<ResError> refusal;
    NoteItem::Ptr item;
    try {
      item = co_await whileAlive(this, prepareNoteItem(open));
    } catch (const ResError &e) {
      const bool askAgain = (e.hasCode("inputPw") || e.hasCode("invalidPw")) && attempt < kPasswordAttempts;
      if (!askAgain) throw;
      refusal.emplace(e);
    }
    if (item) {
      if (!firstOpen_ && edit_) {
        edit_->updateDoc(*item, pubKey_);
        if (wrap_) wrap_->uiRefresh();
        co_return true;
      }
      firstOpen_ = false;
      const std::optional<qint64> lineId = lineId_;
      const bool open = co_await openData(item, lineId);
      if (!open) co_return false;
      if (args_.searchStr) {
        const QString text = *args_.searchStr;
        QTimer::singleShot(0, this, [this, text] {
          if (edit_ && edit_->editor()) edit_->editor()->searchBarShow(text);
        });
      }
      co_return true;
    }
    const QString title = ml("Input Password");
    NoteHost::g().warning(title, refusal->toString());
    CuInputOptions options;
    options.pw = true;
    options.minLength = 1;
    const QString header;
    std::optional<QString> typed = co_await whileAlive(this, PanelDialogs::g().input(title, header, options));
    // Cancel ends the opening with the refusal that asked for the password.
    if (!typed) throw *refusal;
    password = *typed;
  }
}

std::unique_ptr<NoteData> NoteDlg::makeData(NoteItem::Ptr item) {
  return std::make_unique<NoteDlgData>(std::move(item), this);
}

void NoteDlg::present(std::unique_ptr<NoteData> data) {
  Q_ASSERT(!wrap_);
  adopt(std::move(data));
  progress_->hide();
  row_ = new QWidget(body_);
  auto *row = new QHBoxLayout(row_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  wrap_ = new NoteEditWrap(
      this, true, [this](NoteEditEvent event) { frameEvent(event); }, row_);
  row->addWidget(wrap_, 1);
  auto *divider = new QFrame(row_);
  divider->setFrameShape(QFrame::VLine);
  divider->setFixedWidth(1);
  tocDivider_ = divider;
  row->addWidget(tocDivider_);
  // A row of the contents puts the caret on its line and closes the contents.
  toc_ = new NoteToc(
      data_.get(), [this] { toggleToc(); }, row_);
  toc_->setFixedWidth(kTocWidth);
  row->addWidget(toc_);
  body_->layout()->addWidget(row_);
  tocPlace();
}

void NoteDlg::tocPlace() {
  if (!toc_) return;
  const bool shown = width() > kTocMinPageWidth && !webPage();
  toc_->setVisible(shown);
  tocDivider_->setVisible(shown);
}

void NoteDlg::resizeEvent(QResizeEvent *e) {
  QWidget::resizeEvent(e);
  tocPlace();
}

void NoteDlg::drop() {
  // The view leaves the frame first, then the panels go, then the note.
  edit_.reset();
  delete toc_;
  toc_ = nullptr;
  delete wrap_;
  wrap_ = nullptr;
  delete row_;
  row_ = nullptr;
  tocDivider_ = nullptr;
  release();
}

QCoro::Task<> NoteDlg::closePage() {
  if (!edit_ || pubKey_) {
    closeRoute(QVariant());
    co_return;
  }
  const bool saved = co_await whileAlive(this, saveOpen());
  closeRoute(saved ? QVariant(ml("Succeed to save memo")) : QVariant());
}

void NoteDlg::toggleToc() {
  tocShown_ = !tocShown_;
  logger_.d(QStringLiteral("toggleToc - %1").arg(tocShown_));
}

void NoteDlg::keyPressEvent(QKeyEvent *e) {
  // The page does not close by itself: Escape is the back button.
  if (e->key() == Qt::Key_Escape) {
    appSpawn(closePage());
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void NoteDlg::closeRoute(const QVariant &result) {
  if (AppNavigator *navigator = AppNavigator::of(this)) navigator->closeScreen(this, result);
}
