#include "app/notescreen/note_setting.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "cobase/ml.h"
#include "coui/cu_dialog.h"

void NoteSettingState::tapCompact() {
  changed = true;
  padding = DocPadding::compact;
}
void NoteSettingState::tapPaddingNormal() {
  changed = true;
  padding = padding == DocPadding::normal ? DocPadding::compact : DocPadding::normal;
}
void NoteSettingState::tapInfinite() {
  changed = true;
  width = DocWidth::infinite;
}
void NoteSettingState::tapWidthNormal() {
  changed = true;
  width = width == DocWidth::normal ? DocWidth::infinite : DocWidth::normal;
}
void NoteSettingState::tapWide() {
  changed = true;
  width = width == DocWidth::wide ? DocWidth::infinite : DocWidth::wide;
}

std::optional<ResultNoteSetting> NoteSettingState::closeResult() const {
  if (!changed) return std::nullopt;
  return ResultNoteSetting{padding, width};
}

QStringList noteSettingFacts(const QString &plainText, qint64 srev, qint64 ver, const QString &uid,
                             bool dynamic) {
  return {QStringLiteral("LineCount: %1").arg(plainText.split(u'\n').size()),
          QStringLiteral("CharacterCount: %1").arg(plainText.size()),
          QStringLiteral("Revision number: %1").arg(srev),
          QStringLiteral("DocVersion: %1").arg(ver),
          QStringLiteral("Uuid: %1").arg(uid),
          QStringLiteral("DynamicMode: %1").arg(dynamic ? QStringLiteral("true") : QStringLiteral("false"))};
}

namespace {

// Plain code, not a coroutine: the rows are brace lists.
QWidget *settingBody(const std::shared_ptr<NoteSettingState> &state, const QStringList &facts) {
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  auto row = [&](const QString &label, std::vector<std::pair<QString, std::function<void()>>> tiles) {
    auto *line = new QHBoxLayout;
    auto *text = new QLabel(label, body);
    text->setFixedWidth(110);
    line->addWidget(text);
    std::vector<QCheckBox *> boxes;
    for (auto &[name, tap] : tiles) {
      auto *box = new QCheckBox(name, body);
      box->setObjectName(name);
      line->addWidget(box);
      boxes.push_back(box);
      QObject::connect(box, &QCheckBox::clicked, body, [tap] { tap(); });
    }
    column->addLayout(line);
    return boxes;
  };
  std::vector<QCheckBox *> pads =
      row(ml("Left Padding:"), {{ml("Compact"), [state] { state->tapCompact(); }},
                                {ml("Normal"), [state] { state->tapPaddingNormal(); }}});
  std::vector<QCheckBox *> widths =
      row(ml("Note Width:"), {{ml("Infinite"), [state] { state->tapInfinite(); }},
                              {ml("Normal"), [state] { state->tapWidthNormal(); }},
                              {ml("Wide"), [state] { state->tapWide(); }}});
  auto sync = [state, pads, widths] {
    pads[0]->setChecked(state->padding == DocPadding::compact);
    pads[1]->setChecked(state->padding == DocPadding::normal);
    widths[0]->setChecked(state->width == DocWidth::infinite);
    widths[1]->setChecked(state->width == DocWidth::normal);
    widths[2]->setChecked(state->width == DocWidth::wide);
  };
  sync();
  for (QCheckBox *b : pads) QObject::connect(b, &QCheckBox::clicked, body, sync);
  for (QCheckBox *b : widths) QObject::connect(b, &QCheckBox::clicked, body, sync);
  auto *divider = new QFrame(body);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  for (const QString &fact : facts) column->addWidget(new QLabel(fact, body));
  if (!facts.isEmpty()) column->addSpacing(10);
  auto *close = new QPushButton(ml("Close"), body);
  close->setObjectName(QStringLiteral("btnClose"));
  column->addWidget(close, 0, Qt::AlignHCenter);
  QObject::connect(close, &QPushButton::clicked, body, [body] {
    if (CuDialog *d = CuDialog::of(body)) d->closeWith(true);
  });
  return body;
}

}  // namespace

QCoro::Task<std::optional<ResultNoteSetting>> popupNoteSetting(QWidget *context, QStringList facts,
                                                               DocPadding padding, DocWidth width) {
  auto state = std::make_shared<NoteSettingState>(padding, width);
  QWidget *body = settingBody(state, facts);
  const QString title = ml("Note Setting");
  const QList<QWidget *> noActions;
  CuDialogOptions options;
  options.insetPadding = QMargins(40, 24, 40, 12);
  const QVariant closedBy = co_await cuDialog(context, title, body, noActions, options);
  std::optional<ResultNoteSetting> result;
  if (closedBy.isValid()) result = state->closeResult();
  co_return result;
}
