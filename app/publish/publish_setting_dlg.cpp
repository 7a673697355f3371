#include "app/publish/publish_setting_dlg.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/guarded.h"
#include "app/notescreen/title_state.h"
#include "app/notetab/item_action.h"
#include "app/notetab/panel_dialogs.h"
#include "app/routes.h"
#include "app/settings/setting_dialog.h"
#include "cobase/coHttp.h"
#include "cobase/ml.h"
#include "coui/con_list_tile.h"
#include "coui/con_utils.h"
#include "coui/cu_dialog.h"
#include "vxnote/note.h"
#include "vxproto/msg_club.h"
#include "vxstore/db.h"
#include "vxstore/setting.h"

namespace {

// The page address of `key` behind the base of the server in use; for no key the bare base.
QString pageAddress(const QString &key) {
  const QString base = publishBaseInUse();
  if (key.isEmpty()) {
    QString bare = base;
    while (bare.endsWith(u'/')) bare.chop(1);
    return bare + QStringLiteral("/publish/");
  }
  const std::optional<QUrl> url = publishAddress(base, key);
  return url ? url->toString(QUrl::FullyEncoded) : QString();
}

QString pageTitle() {
  return ml("Publish to the web");
}

bool devMode() {
  const Setting *setting = Setting::g();
  return setting && setting->cfgDev().switches().dev;
}

}  // namespace

PublishSettingDlg::PublishSettingDlg(QString strId, QWidget *parent)
    : QWidget(parent), strId_(std::move(strId)) {
  setObjectName(QStringLiteral("publishSettingDlg"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QWidget *bar = macAppBar(this, pageTitle());
  auto *back = new QToolButton(bar);
  back->setObjectName(QStringLiteral("pubBack"));
  back->setArrowType(Qt::LeftArrow);
  back->setAutoRaise(true);
  connect(back, &QToolButton::clicked, this, [this] { close(); });
  static_cast<QHBoxLayout *>(bar->layout())->insertWidget(0, back);
  column->addWidget(bar);

  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("pubProgress"));
  progress_->setRange(0, 0);
  column->addWidget(progress_, 0, Qt::AlignTop);

  body_ = new QWidget(this);
  auto *rows = new QVBoxLayout(body_);
  rows->setContentsMargins(24, 16, 24, 16);
  publishTile_ = settingCheckTile(
      QStringLiteral("pubPublish"), ml("Publish"), [this](bool) { request(!wanted_); }, true, body_);
  webPageTile_ = settingCheckTile(
      QStringLiteral("pubWebPage"), ml("Web Page Mode"), [this](bool v) { optionChanged(webPage_, v); }, true,
      body_);
  editTile_ = settingCheckTile(
      QStringLiteral("pubEdit"), ml("Allow Editing(anonymous)"), [this](bool v) { optionChanged(edit_, v); },
      true, body_);
  demoTile_ = settingCheckTile(
      QStringLiteral("pubDemo"), ml("Demo Mode(can modify but will not be saved)"),
      [this](bool v) { optionChanged(demo_, v); }, true, body_);
  for (QWidget *tile : {publishTile_, webPageTile_, editTile_, demoTile_}) rows->addWidget(tile);

  passwordRow_ = new QWidget(body_);
  auto *pwLine = new QHBoxLayout(passwordRow_);
  pwLine->setContentsMargins(0, 8, 0, 8);
  pwLine->addWidget(new QLabel(ml("Password"), passwordRow_));
  password_ = new QLineEdit(passwordRow_);
  password_->setObjectName(QStringLiteral("pubPassword"));
  password_->setEchoMode(QLineEdit::Password);
  password_->setFixedWidth(300);
  pwLine->addWidget(password_);
  pwLine->addStretch(1);
  rows->addWidget(passwordRow_);

  auto *addressLine = new QHBoxLayout;
  addressLine->addWidget(new QLabel(ml("Publish Web URL"), body_));
  address_ = new QLineEdit(body_);
  address_->setObjectName(QStringLiteral("pubAddress"));
  address_->setReadOnly(true);
  address_->setFixedWidth(550);
  addressLine->addWidget(address_);
  auto *copy = new CuTextButton(
      QStringLiteral("pubCopy"), ml("Copy"), [this] { copyAddress(); }, body_);
  copy->setSecondary();
  addressLine->addWidget(copy);
  addressLine->addStretch(1);
  rows->addLayout(addressLine);

  openWeb_ = new CuTextButton(
      QStringLiteral("publishWeb"), ml("Open web page"), [this] { openPage(); }, body_);
  rows->addWidget(openWeb_, 0, Qt::AlignLeft);
  auto *divider = new QFrame(body_);
  divider->setFrameShape(QFrame::HLine);
  rows->addWidget(divider);
  close_ = new CuTextButton(
      QStringLiteral("btnClose"), ml("Close"), [this] { close(); }, body_);
  close_->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
  rows->addWidget(close_, 0, Qt::AlignHCenter);
  rows->addStretch(1);
  column->addWidget(body_, 1);

  refresh();
  appSpawn(load());
}

QString PublishSettingDlg::address() const {
  return address_->text();
}

QCoro::Task<> PublishSettingDlg::load() {
  QPointer<PublishSettingDlg> self(this);
  try {
    const QString strId = strId_;
    auto work = [&strId](Txn txn) { return Note::g()->loadSafeByStrId(txn, strId); };
    NoteItem::Ptr note = co_await Db::g()->trans(work);
    if (!note) throw std::runtime_error(("no such note: " + strId).toStdString());
    CmdPubStatus cmd;
    cmd.strId = strId;
    NoteEnv &env = Note::g()->env();
    const ResPubStatus status = co_await sendCmdR(env, cmd);
    if (!self) co_return;
    note_ = note;
    published_ = wanted_ = !status.pubKey.isEmpty();
    address_->setText(pageAddress(status.pubKey));
    password_->setText(status.serAttr.pw);
    demo_ = status.serAttr.isDemo;
    webPage_ = status.serAttr.isWebPage;
    edit_ = status.serAttr.isEdit;
    loaded_ = true;
    refresh();
  } catch (const std::exception &e) {
    // The page goes on showing its progress; its title bar's back control leaves it.
    if (self) report(e);
  }
}

void PublishSettingDlg::request(bool enable) {
  if (!loaded_) return;
  wanted_ = enable;
  requested_ = true;
  refresh();
  if (!sending_) appSpawn(sendRequests());
}

QCoro::Task<> PublishSettingDlg::sendRequests() {
  QPointer<PublishSettingDlg> self(this);
  NoteItem::Ptr note = note_;
  sending_ = true;
  while (self && requested_) {
    requested_ = false;
    const bool enable = wanted_;
    CmdPubSet cmd;
    cmd.strId = strId_;
    cmd.enable = enable;
    cmd.pw = password_->text();
    cmd.isDemo = demo_;
    cmd.isWebPage = webPage_;
    cmd.isEdit = edit_;
    try {
      NoteEnv &env = Note::g()->env();
      const ResPubSet res = co_await sendCmdR(env, cmd);
      const QString address = pageAddress(res.pubKey);
      if (self) {
        address_->setText(address);
        published_ = enable;
        refresh();
      }
      // The server has the publication whatever became of the page: the note follows it.
      note->attrSetStr(FieldDefStr::pub, enable ? address : QString());
      auto store = [&note](Txn txn) -> QCoro::Task<> { co_await note->doUpdate(txn); };
      const std::optional<QString> passOn;
      co_await itemActionOn(passOn, *note, store);
    } catch (const std::exception &e) {
      if (!self) co_return;
      // What waited was built on the refused state: the page goes back to the server's.
      requested_ = false;
      wanted_ = published_;
      refresh();
      report(e);
    }
  }
  if (self) sending_ = false;
}

void PublishSettingDlg::optionChanged(bool &option, bool value) {
  option = value;
  request(wanted_);
}

void PublishSettingDlg::refresh() {
  progress_->setVisible(!loaded_);
  body_->setVisible(loaded_);
  publishTile_->setValue(wanted_);  // what was asked, while its request is on the way
  webPageTile_->setValue(webPage_);
  editTile_->setValue(edit_);
  demoTile_->setValue(demo_);
  // Outside developer mode the field stays hidden and its loaded value goes back unchanged.
  passwordRow_->setVisible(devMode());
  password_->setEnabled(published_);
  openWeb_->setEnabled(published_);
}

void PublishSettingDlg::copyAddress() {
  QApplication::clipboard()->setText(address_->text());
  PanelDialogs::g().toast(ml("Copied"));
}

void PublishSettingDlg::openPage() {
  // Only an address made here from the configured base and a key: never a stored text.
  const QUrl url(address_->text(), QUrl::StrictMode);
  if (published_ && url.isValid() && url.scheme() == u"https") emit openUrl(url);
}

void PublishSettingDlg::close() {
  if (AppNavigator *nav = AppNavigator::of(this)) nav->closeScreen(this);
}

void PublishSettingDlg::report(const std::exception &error) {
  const auto *http = dynamic_cast<const HttpError *>(&error);
  if (http && http->code == 502)
    PanelDialogs::g().information(pageTitle(), ml("Server maintenance or network offline."));
  else
    PanelDialogs::g().failure(pageTitle(), QString(), error);
}
