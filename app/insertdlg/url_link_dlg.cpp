#include "app/insertdlg/url_link_dlg.h"

#include <QCheckBox>
#include <QClipboard>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QUrl>

#include "app/guarded.h"
#include "app/insertdlg/line_item_index.h"
#include "cobase/ml.h"
#include "coui/cu.h"
#include "coui/cu_dialog.h"
#include "vxdoc/core/content.h"
#include "vxdoc/core/doc.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/items/inline_items.h"
#include "vxedit/items/web_link.h"

InsertUrl::InsertUrl(Args args, QString title, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), title_(std::move(title)) {
  setMaximumWidth(1200);
  urlField = new QLineEdit(this);
  nameField = new QLineEdit(this);
  previewBox = new QCheckBox(ml("URL Preview"), this);
  auto *copy = new CuTextButton(QStringLiteral("btnCopy"), ml("Copy"), [this] {
    QGuiApplication::clipboard()->setText(urlField->text());
    cuToast(ml("Copied"));
  });
  auto *urlRow = new QHBoxLayout;
  urlRow->addWidget(urlField, 1);
  urlRow->addWidget(copy);
  auto *form = new QFormLayout(this);
  form->addRow(QStringLiteral("URL"), urlRow);
  form->addRow(QStringLiteral("Name"), nameField);
  form->addRow(previewBox);

  if (args_.add && !args_.initUrl.isEmpty()) {
    urlField->setText(args_.initUrl);
    QString host = hostOf(args_.initUrl);
    if (host.startsWith(QLatin1String("www."))) host = host.mid(4);
    nameField->setText(host);
  }
  VxeLine *line = args_.line.line();
  if (line) textAtOpen_ = line->text();
  if (!args_.add && line) {
    const Content &content = line->content();
    const size_t at = size_t(args_.position);
    if (args_.position >= 0 && at < content.size() && !content[at].isText()) item_ = content[at].map();
    nameField->setText(QString::fromStdString(item_.value("name", std::string())));
    urlField->setText(QString::fromStdString(item_.value("url", std::string())));
    previewBox->setChecked(item_.value("preview", false));
  }
  nameField->selectAll();
  urlAtFocus_ = urlField->text();
  urlField->installEventFilter(this);
  connect(urlField, &QLineEdit::returnPressed, nameField, [this] { nameField->setFocus(); });
  connect(nameField, &QLineEdit::returnPressed, this, &InsertUrl::onInsertBtn);
  setFocusProxy(args_.add && args_.initUrl.isEmpty() ? urlField : nameField);
}

QString InsertUrl::hostOf(const QString &url) {
  return QUrl(url.trimmed()).host();
}

bool InsertUrl::eventFilter(QObject *watched, QEvent *event) {
  if (watched == urlField && event->type() == QEvent::FocusIn) urlAtFocus_ = urlField->text();
  if (watched == urlField && event->type() == QEvent::FocusOut) {
    // A name the user wrote stays; one that only followed the address follows it again.
    const QString name = nameField->text();
    if (name.isEmpty() || name == hostOf(urlAtFocus_)) nameField->setText(hostOf(urlField->text()));
  }
  return QWidget::eventFilter(watched, event);
}

void InsertUrl::onInsertBtn() {
  const QString url = urlField->text();
  QString refusal;
  if (url.isEmpty())
    refusal = ml("Input a URL for the link.");
  else if (WebLinkTarget target = webLinkTarget(url); target.kind == WebLinkTarget::Kind::refused)
    refusal = target.reason;
  if (!refusal.isEmpty()) {
    appSpawn(cuWarning(this, title_, refusal));
    return;
  }
  const bool written = write();
  if (CuDialog *dialog = CuDialog::of(this)) dialog->closeWith(written);
}

bool InsertUrl::write() {
  VxeLine *line = args_.line.line();
  if (!line) return false;
  const QString name = nameField->text(), url = urlField->text();
  const bool preview = previewBox->isChecked();
  if (args_.add) {
    // A line read anew with other text keeps it: the link goes where it fits, and the address
    // it was to replace may no longer stand where it stood.
    const bool unchanged = line->text() == textAtOpen_;
    const int position = std::min(args_.position, line->length());
    const qint64 undo = line->doc()->genUndoUid();
    line->contentInsertLink(args_.caret, position, name, url, preview, undo);
    if (unchanged && !args_.initUrl.isEmpty())
      line->opDel(args_.delPt + 1, int(args_.initUrl.size()), args_.caret, undo);
  } else {
    const int index = item_.is_object() ? lineItemIndex(*line, item_, args_.position) : -1;
    if (index < 0) return false;
    Json map = item_;
    map["name"] = name.toStdString();
    map["url"] = url.toStdString();
    map["preview"] = preview;
    itemMapSet(line, index, std::move(map));
  }
  line->subDoc->changeMark();
  return true;
}

QCoro::Task<bool> popupInsertLink(QWidget *context, NoteLineRef line, int position, int caret, bool add,
                                  int delPt, QString initUrl) {
  const QString title = add ? ml("Insert URL Link") : ml("Modify URL Link");
  InsertUrl::Args args{add, line, position, caret, initUrl, delPt};
  auto *form = new InsertUrl(args, title);
  auto *ok = new CuTextButton(QStringLiteral("btnInput"), add ? ml("Insert") : ml("Modify"),
                              [form] { form->onInsertBtn(); });
  auto *cancel = new CuTextButton(QStringLiteral("btnCancel"), ml("Cancel"), [form] {
    if (CuDialog *dialog = CuDialog::of(form)) dialog->closeWith(false);
  });
  CuDialogOptions options;
  options.enterAction = CuDialogAction::none;  // the fields handle Enter
  const CuView titleView = title, content = form;
  const QList<QWidget *> actions{ok, cancel};
  QVariant result = co_await cuDialog(context, titleView, content, actions, options);
  co_return result.toBool();
}
