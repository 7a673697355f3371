#include "app/settings/shortcut_list_dlg.h"

#include <algorithm>

#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/settings/setting_dialog.h"
#include "cobase/ml.h"
#include "coui/cu_dialog.h"
#include "vxedit/controller/vx_action.h"
#include "vxedit/input/key_match.h"

ShortcutKeySettingDlg::ShortcutKeySettingDlg(QWidget *parent)
    : QWidget(parent), table_(new QTableWidget(this)) {
  setObjectName(QStringLiteral("shortcutKeySettingDlg"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  table_->setColumnCount(4);
  table_->setHorizontalHeaderLabels({QStringLiteral("Group"), QStringLiteral("Name"),
                                     QStringLiteral("ShortcutKey"), QStringLiteral("MacKey")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setMaximumWidth(800);
  table_->setMinimumHeight(100);
  column->addWidget(table_);
  conList();
}

void ShortcutKeySettingDlg::conList() {
  const std::vector<HotKeySet> &rows = g_shortcutKey();
  table_->clearContents();
  table_->setRowCount(int(rows.size()));
  // The key cells are buttons that do nothing: they show the keys as keys.
  auto keyButton = [this](const QString &text) {
    auto *b = new QPushButton(text, table_);
    b->setFlat(true);
    return b;
  };
  for (int r = 0; r < int(rows.size()); ++r) {
    const HotKeySet &row = rows[size_t(r)];
    table_->setItem(r, 0, new QTableWidgetItem(row.group));
    table_->setItem(r, 1, new QTableWidgetItem(QString::fromLatin1(vxeActionName(row.action))));
    table_->setCellWidget(r, 2, keyButton(row.globalKey));
    table_->setCellWidget(r, 3, keyButton(row.macKey));
  }
  table_->resizeColumnsToContents();
  // Every column in view (the keys are what the list is for) up to the width cap, and as many
  // rows as half the screen holds: a table at its own small hint showed two columns and five rows.
  const int frame = 2 * table_->frameWidth();
  int width = frame + table_->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < table_->columnCount(); ++c) width += table_->columnWidth(c);
  int height = frame + table_->horizontalHeader()->sizeHint().height();
  for (int r = 0; r < table_->rowCount(); ++r) height += table_->rowHeight(r);
  const QScreen *screen = table_->screen();
  const int tallest = screen ? screen->availableGeometry().height() / 2 : 400;
  table_->setMinimumSize(std::min(width, table_->maximumWidth()),
                         std::clamp(height, 100, std::max(100, tallest)));
}

QCoro::Task<> popupShortcutKeySetting(QWidget *context) {
  auto build = [](QList<QWidget *> &buttons) -> QWidget * {
    auto *body = new ShortcutKeySettingDlg;
    buttons.append(settingCloseButton(body));
    return body;
  };
  const QString title = ml("Shortcut Key Setting");
  const QVariant closed = co_await settingDialog(context, title, build);
  Q_UNUSED(closed);
}
