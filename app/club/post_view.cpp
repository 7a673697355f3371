// The open post of the club area's view: the editor in read or edit mode with the title, the
// Q&A summary, the author line, the comments with the reply banner and the comment field.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/club/club_room_w.h"
#include "app/club/club_widgets.h"
#include "app/club/post_files.h"
#include "app/guarded.h"
#include "cobase/ml.h"
#include "vxedit/editor/editor.h"

using namespace club;

// ---- the open post -----------------------------------------------------------------------------

QWidget *ClubRoomW::buildEditor(bool edit) {
  VxeEditor::Config config;
  config.controller = state_->controller.get();
  config.focusNode = editorFocus_.get();
  config.editMode = edit ? VxeEditMode::editable() : VxeEditMode::readOnly();
  config.padding = QMarginsF(0, 0, 13, 0);
  editor_ = new VxeEditor(config);
  editor_->setObjectName(QStringLiteral("post/editor"));
  if (edit) new PostFileDrop(editor_, *state_);
  return editor_;
}

QWidget *ClubRoomW::buildPostContent() {
  if (!state_->postReady || !state_->controller) return progress(content_);
  auto *view = new QWidget(content_);
  view->setObjectName(QStringLiteral("post/view"));
  auto *column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  const PostPtr post = state_->openPost;
  if (state_->editing) {
    auto *titleRow = new QHBoxLayout;
    titleRow->addSpacing(20);
    auto *title = new QLineEdit(state_->titleText, view);
    title->setObjectName(QStringLiteral("post/title"));
    title->setPlaceholderText(ml("Title"));
    connect(title, &QLineEdit::textChanged, this, [this](const QString &t) { state_->titleText = t; });
    if (post->nid == 0) QTimer::singleShot(0, title, [title] { title->setFocus(); });
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    column->addWidget(buildEditor(true), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *save = outlined(QStringLiteral("post/save"), ml("Save"), view);
    connect(save, &QPushButton::clicked, this, [this] { later([this] { appSpawn(state_->savePost()); }); });
    QPushButton *cancel = outlined(QStringLiteral("post/cancel"), ml("Cancel"), view);
    connect(cancel, &QPushButton::clicked, this, [this] { later([this] { state_->cancelEdit(); }); });
    buttons->addWidget(save);
    buttons->addSpacing(10);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    return view;
  }
  auto *titleRow = new QHBoxLayout;
  titleRow->addSpacing(20);
  QLabel *title = text(state_->titleText, view);
  title->setObjectName(QStringLiteral("post/titleText"));
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  column->addWidget(divider(view));
  const QStringList summary = state_->qnaSummary();
  if (!summary.isEmpty()) {
    QLabel *qna = text(summary.join(u'\n'), view);
    qna->setObjectName(QStringLiteral("post/qna"));
    column->addWidget(qna);
    column->addWidget(divider(view));
  }
  column->addWidget(buildEditor(false), 1);
  column->addWidget(divider(view));
  auto *author = new QHBoxLayout;
  QLabel *by = text(ml("Author: ") + post->ownerNick, view, 12, true);
  by->setObjectName(QStringLiteral("post/author"));
  author->addWidget(by);
  author->addSpacing(10);
  author->addWidget(text(ml("CommentCount: ") + QString::number(post->cmtCnt), view, 12, true));
  author->addStretch(1);
  column->addLayout(author);
  addComments(column);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch(1);
  auto button = [&](const char *key, const QString &label, std::function<void()> press) {
    QPushButton *b = outlined(QString::fromLatin1(key), label, view);
    connect(b, &QPushButton::clicked, this, std::move(press));
    buttons->addWidget(b);
  };
  if (state_->ownsPost() || state_->ownsClub(state_->selectedClub.get()))
    button("post/delete", ml("Delete"), [this] { later([this] { appSpawn(state_->deletePost()); }); });
  button("post/reply", ml("Reply"), [this] { later([this] { appSpawn(state_->replyPost()); }); });
  if (state_->ownsPost())
    button("post/modify", ml("Modify"), [this] { later([this] { state_->modify(); }); });
  button("post/back", ml("Post List"), [this] { later([this] { appSpawn(state_->backToList()); }); });
  column->addLayout(buttons);
  return view;
}

// ---- comments ----------------------------------------------------------------------------------

void ClubRoomW::addComments(QVBoxLayout *column) {
  QWidget *parent = column->parentWidget();
  if (state_->comments) {
    auto *list = new QWidget(parent);
    list->setObjectName(QStringLiteral("cmt/list"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const CmtPtr &c : *state_->comments) rows->addWidget(commentRow(c));
    column->addWidget(list);
  }
  if (const CmtPtr target = state_->replyTarget) {
    column->addWidget(divider(parent));
    auto *banner = new QHBoxLayout;
    QToolButton *clear = iconButton(QStringLiteral("cmt/replyClear"), "close", QString(), parent);
    clear->setStyleSheet(QStringLiteral("padding: 0px;"));
    connect(clear, &QToolButton::clicked, this, [this] { later([this] { state_->clearReply(); }); });
    banner->addWidget(clear);
    QLabel *to = text(QStringLiteral("Reply to \"") +
                          QString::fromStdString(target->data.value("text", std::string())) + u'"',
                      parent);
    to->setObjectName(QStringLiteral("cmt/replyTo"));
    banner->addWidget(to, 1);
    column->addLayout(banner);
  }
  auto *row = new QHBoxLayout;
  auto *field = new QPlainTextEdit(state_->commentText, parent);
  field->setObjectName(QStringLiteral("cmt/field"));
  field->setFixedHeight(100);
  connect(field, &QPlainTextEdit::textChanged, this,
          [this, field] { state_->commentText = field->toPlainText(); });
  row->addWidget(field, 1);
  QPushButton *send =
      outlined(QStringLiteral("cmt/send"), state_->editedComment ? ml("Edit") : ml("Comment"), parent);
  connect(send, &QPushButton::clicked, this, [this] { later([this] { appSpawn(state_->sendCmt()); }); });
  row->addWidget(send);
  column->addLayout(row);
  column->addSpacing(10);
}

QWidget *ClubRoomW::commentRow(const CmtPtr &cmt) {
  auto *row = new QWidget;
  row->setObjectName(QStringLiteral("cmt/row/%1").arg(cmt->nid));
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  const int depth = state_->cmtDepth(*cmt);
  if (depth > 0) line->addSpacing(20 * depth);
  QString html = (QString::fromStdString(cmt->data.value("text", std::string()))).toHtmlEscaped();
  html += QStringLiteral("<span style=\"color: grey; font-size: 13px;\"> %1</span>")
              .arg(cmt->ownerNick.toHtmlEscaped());
  const ClubPtr club = state_->selectedClub;
  if (club && cmt->ownerUid == club->item.ownerUid)
    html += u' ' + iconHtml("check", 14, QStringLiteral("#1E88E5"));
  auto *label = new QLabel(html, row);
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  line->addWidget(label, 1);
  line->addSpacing(10);
  auto *actions = new QVBoxLayout;
  QPushButton *reply = outlined(QStringLiteral("cmt/reply/%1").arg(cmt->nid), ml("Reply"), row);
  connect(reply, &QPushButton::clicked, this, [this, cmt] { later([this, cmt] { state_->replyCmt(cmt); }); });
  actions->addWidget(reply);
  auto *icons = new QHBoxLayout;
  QToolButton *edit = iconButton(QStringLiteral("cmt/edit/%1").arg(cmt->nid), "edit", ml("Edit"), row);
  connect(edit, &QToolButton::clicked, this, [this, cmt] { later([this, cmt] { state_->editCmt(cmt); }); });
  QToolButton *remove =
      iconButton(QStringLiteral("cmt/delete/%1").arg(cmt->nid), "delete", ml("Delete"), row);
  connect(remove, &QToolButton::clicked, this,
          [this, cmt] { later([this, cmt] { appSpawn(state_->deleteCmt(cmt)); }); });
  icons->addWidget(edit);
  icons->addWidget(remove);
  actions->addLayout(icons);
  line->addLayout(actions);
  return row;
}
