#pragma once
// A document with one line of inline items shown in a render host, with a controller and a host
// interface that record what the item views asked of them, on the manual clock.
#include <gtest/gtest.h>

#include "cobase/clock.h"
#include "render/render_host.h"
#include "view_test_util.h"
#include "vxdoc/core/line.h"
#include "vxdoc/core/sub_doc.h"
#include "vxedit/controller/controller.h"
#include "vxedit/controller/tunnel.h"
#include "vxedit/items/inline_items.h"
#include "vxedit/items/web_link.h"
#include "vxedit/lines/doc_ui.h"

class CountingSubDoc : public VxeSubDocUi {
 public:
  using VxeSubDocUi::VxeSubDocUi;
  int marks = 0;
  using VxeSubDocUi::changeMark;
  bool changeMark(qint64 nowMs) override {
    ++marks;
    return VxeSubDocUi::changeMark(nowMs);
  }
};

class ItemDoc : public VxeDocUi {
 protected:
  std::unique_ptr<VxeSubDoc> subDocGen(qint64 id) override {
    return std::make_unique<CountingSubDoc>(id, this);
  }
};

class ItemController : public VxeController {
 public:
  using VxeController::VxeController;
  int lineRefreshes = 0;
  void notiLineRefresh(VxeLine *line) override {
    ++lineRefreshes;
    VxeController::notiLineRefresh(line);
  }
};

class RecordingTunnel : public VxeTunnel {
 public:
  QStringList calls;
  std::optional<QString> name = QString("Linked note");
  bool dark = false;
  bool isDark() override { return dark; }
  std::optional<QString> docName(const QString &gsId) override {
    calls << "docName " + gsId;
    return name;
  }
  QString docPreview(const QString &, std::optional<qint64> lineUid) override {
    return lineUid ? "first\nthe found line\nafter" : "  whole note  ";
  }
  QCoro::Task<> openNote(QString gsId, std::optional<qint64> lineId, std::optional<QString>,
                         std::optional<QString>) override {
    calls << QString("openNote %1 %2").arg(gsId).arg(lineId.value_or(-1));
    co_return;
  }
  QCoro::Task<> openPublish(QString key) override {
    calls << "openPublish " + key;
    co_return;
  }
  QCoro::Task<std::optional<bool>> popupUrlLinkModify(VxeViewContext, VxeLine *, int index, int) override {
    calls << QString("editLink %1").arg(index);
    co_return true;
  }
};

struct ItemFixture : ::testing::Test {
  RecordingTunnel *tunnel = nullptr;
  std::unique_ptr<ItemDoc> doc;
  std::unique_ptr<ItemController> controller;
  VxeThemeData theme = VxeThemeData::fallback(false);
  RenderHost host;
  VxeLine *line = nullptr;
  QStringList opened;

  void SetUp() override {
    CoClock::setManual(QDateTime(QDate(2026, 6, 15), QTime(14, 0), Qt::UTC).toMSecsSinceEpoch());
    auto t = std::make_unique<RecordingTunnel>();
    tunnel = t.get();
    VxeTunnel::install(std::move(t));
    setWebLinkLauncher([this](const QUrl &u) {
      opened << u.toString();
      return true;
    });
    host.resize(300, 60);
  }
  void TearDown() override {
    host.setRoot(std::unique_ptr<RenderBox>());
    controller.reset();
    doc.reset();
    VxeTunnel::install(nullptr);
    setWebLinkLauncher(nullptr);
    CoClock::setReal();
  }
  /// A note whose first line holds `content`; returns that line.
  VxeLine *load(const Json &content) {
    doc = std::make_unique<ItemDoc>();
    doc->initRoot({{"u", 1}, {"c", Json::array()}, {"l", {{{"u", 2}, {"c", content}}}}}, false);
    controller = std::make_unique<ItemController>(doc.get(), InterfaceMode::mouse);
    line = doc->root()->children().front();
    return line;
  }
  CountingSubDoc *subDoc() const { return static_cast<CountingSubDoc *>(line->subDoc); }
  /// The content map at `index` of the line.
  Json itemAt(int index) const { return line->content()[size_t(index)].map(); }
  /// Shows the view of the item at content index `index` at the host's top left, at its own size.
  RenderBox *show(int index, qreal fontSize = 0) {
    ItemViewContext ctx{line, controller.get(), &theme, nullptr};
    RenderBox *root = host.setRoot(std::make_unique<RenderBox>());
    RenderBox *box = root->insertChild(item2widget(ctx, itemAt(index), index, fontSize));
    host.flushLayout();
    return box;
  }
  void press(QPointF at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
    host.dispatchPointer(
        {.kind = PointerKind::down, .pointer = 1, .position = at, .buttons = button, .modifiers = mods});
  }
  void release(QPointF at) { host.dispatchPointer({.kind = PointerKind::up, .pointer = 1, .position = at}); }
  void click(QPointF at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {}) {
    clickAt(host, at, button, mods);
  }
};
