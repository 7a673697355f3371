#pragma once
// The application's side of the editor's host interface: the editor's setting queries answered
// from the settings, the names and previews of linked notes from the note store, published
// notes through the server, favourite icons in the local settings, and translation. The shell
// installs a fresh one at every start (`VxeTunnel::install`), which also empties the cache of
// published names. The side panels are the note tab's switches (`NoteHost::panels`); images and
// attachments are made local through the note store (vxedit_tunnel_files.cpp); the link and
// alarm dialogs of modify mode are those installed in `NoteDialogs`.
#include <vector>

#include "vxedit/controller/tunnel.h"

class VxeditTunnel : public VxeTunnel {
 public:
  bool isDark() override;
  bool isDesignMode() override;
  bool isDev() override;
  bool isDevOrPreview() override;
  bool isDevDebug() override;
  bool isDevInfo() override;
  bool useToolbarKey() override;
  bool useToolbarPanel() override;
  bool foldingCnt() override;
  bool foldingBox() override;
  bool indentPara() override;
  bool markToc() override;
  int fontSize() override;
  int wheelAccel() override;
  bool scrollModified() override;
  bool scrollInprogress() override;
  bool hasTransKey() override;
  bool settingPanelShown() override;
  VxeViewContext appContext() override;

  std::optional<QString> docName(const QString &gsId) override;
  QString docPreview(const QString &gsId, std::optional<qint64> lineUid) override;
  std::optional<TunnelPubDocName> pubDocNameCache(const QString &pubKey, const QString &gsId) override;
  void setToolbarPanel(bool use) override;
  void showToolbarPanel(bool show) override;
  void showSettingPanel(bool show) override;
  void showWidgetPanel(bool show, VxeLine *line) override;

  // ---- files and images (vxedit_tunnel_files.cpp)
  QCoro::Task<QImage> loadImage(QString fileId) override;
  QCoro::Task<QImage> loadInlineImage(QString fileId) override;
  QCoro::Task<QImage> loadImageFromKey(FileKey key) override;
  QCoro::Task<IntSize> imageSizeFileId(QString fileId) override;
  QCoro::Task<TunnelFileInfo> pubLoadFile(QString pubKey, QString fileId) override;
  QCoro::Task<> displayImage(VxeViewContext context, bool isFileKey, QString fileIdOrKey, QImage image,
                             QString title) override;
  QCoro::Task<> downloadFileAndView(bool isFileKey, QString fileIdOrKey) override;
  QCoro::Task<> fileInsertData(VxeController *controller, QByteArray bytes) override;
  QCoro::Task<> imgPopupMenu(VxeViewContext context, VxeLine *line, Json item, int itemIndex,
                             QPointF globalPos) override;

  // ---- links and notes
  QCoro::Task<> openNote(QString gsId, std::optional<qint64> lineId = {},
                         std::optional<QString> noteGroupStrId = {},
                         std::optional<QString> searchStr = {}) override;
  QCoro::Task<> openPublish(QString pubKey) override;
  QCoro::Task<bool> popupUrlLink(VxeController *controller) override;
  QCoro::Task<std::optional<bool>> popupUrlLinkModify(VxeViewContext context, VxeLine *line, int itemIndex,
                                                      int caret) override;
  /// Whether the link item changed (the editor then redraws the line).
  QCoro::Task<bool> popupDocLinkModify(int caret, QString gsId, VxeLine *line, Json item) override;
  QCoro::Task<> popupAlarmModify(VxeViewContext context, QString gsId, VxeLine *line, int itemIndex,
                                 Json item, VxeController *controller) override;

  QCoro::Task<QString> fileNameGet(QString fileId) override;
  QCoro::Task<QString> pubDocName(QString pubKey, QString gsId) override;
  QCoro::Task<QString> iconFavoriteGet() override;
  QCoro::Task<> iconFavoriteSet(QString icons) override;
  QCoro::Task<QString> transDo(QString text) override;
  /// The editor's tasks run in the application's guarded zone (`appSpawn`).
  void spawn(QCoro::Task<> task) override;

  /// Applies the image menu's choice `value` ("del", "floating", "name") to the image item
  /// `item` at `itemIndex` of `line`; `caret` is the offset undo restores. Never fails.
  void imgMenuChosen(const QString &value, int caret, VxeLine *line, Json item, int itemIndex);

  /// The published names fetched so far, in order (never pruned; the first match counts).
  const std::vector<TunnelPubDocName> &pubNames() const { return pubNames_; }

 private:
  std::vector<TunnelPubDocName> pubNames_;
};
