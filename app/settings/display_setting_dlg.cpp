#include "app/settings/display_setting_dlg.h"

#include <QGridLayout>
#include <QLabel>

#include "app/guarded.h"
#include "app/note/note_controller.h"
#include "app/settings/setting_dialog.h"
#include "cobase/ml.h"
#include "cobase/while_alive.h"
#include "coui/con_list_tile.h"
#include "coui/cu_dialog.h"
#include "vxproto/note_display.h"
#include "vxstore/setting.h"

namespace {

QLabel *heading(const QString &text, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  l->setFixedWidth(125);
  return l;
}

}  // namespace

DisplaySettingDlg::DisplaySettingDlg(NoteController *controller, QWidget *parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("displaySettingDlg"));
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(heading(ml("Edit Mode:"), this), 0, 0);
  edit_ = settingCheckTile(
      QStringLiteral("modeEdit"), ml("Edit"), [this](bool) { setEditMode(DocEditMode::edit); }, false, this);
  view_ = settingCheckTile(
      QStringLiteral("modeView"), ml("ReadOnly"), [this](bool) { setEditMode(DocEditMode::view); }, false,
      this);
  study_ = settingCheckTile(
      QStringLiteral("modeStudy"), ml("Study"), [this](bool) { setEditMode(DocEditMode::study); }, false,
      this);
  grid->addWidget(edit_, 0, 1);
  grid->addWidget(view_, 0, 2);
  grid->addWidget(study_, 0, 3);
  grid->addWidget(heading(ml("Scrollbar Mark:"), this), 1, 0);
  modified_ = settingCheckTile(
      QStringLiteral("scrollModified"), ml("Modified lines"),
      [this](bool) { appSpawn(toggleScrollModified()); }, false, this);
  inprogress_ = settingCheckTile(
      QStringLiteral("scrollInprogress"), ml("Inprogress lines"),
      [this](bool) { appSpawn(toggleScrollInprogress()); }, false, this);
  grid->addWidget(modified_, 1, 1);
  grid->addWidget(inprogress_, 1, 2);
  refresh();
}

void DisplaySettingDlg::refresh() {
  const DocEditMode mode = controller_ ? controller_->docEditMode : DocEditMode::edit;
  edit_->setValue(mode == DocEditMode::edit);
  view_->setValue(mode == DocEditMode::view);
  study_->setValue(mode == DocEditMode::study);
  modified_->setValue(Setting::g()->scrollModified);
  inprogress_->setValue(Setting::g()->scrollInprogress);
}

void DisplaySettingDlg::setEditMode(const DocEditMode &mode) {
  if (!controller_) return;
  controller_->docEditMode = mode;
  controller_->notiControlEvent();
  refresh();
}

QCoro::Task<> DisplaySettingDlg::toggleScrollModified() {
  const bool on = !Setting::g()->scrollModified;
  QCoro::Task<> stored = Setting::g()->dbUpdateScrollModified(on);
  co_await whileAlive(this, std::move(stored));
  refresh();
}

QCoro::Task<> DisplaySettingDlg::toggleScrollInprogress() {
  const bool on = !Setting::g()->scrollInprogress;
  QCoro::Task<> stored = Setting::g()->dbUpdateScrollInprogress(on);
  co_await whileAlive(this, std::move(stored));
  refresh();
}

QCoro::Task<> popupDisplaySetting(QWidget *context, NoteController *controller) {
  auto build = [controller](QList<QWidget *> &buttons) -> QWidget * {
    auto *body = new DisplaySettingDlg(controller);
    buttons.append(settingCloseButton(body));
    return body;
  };
  const QString title = ml("Setting");
  const QVariant closed = co_await settingDialog(context, title, build);
  Q_UNUSED(closed);
}
