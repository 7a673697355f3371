#pragma once
// The application's side of the editor's host interface: the editor's setting queries answered
// from the settings, the names and previews of linked notes from the note store, published
// notes through the server, favourite icons in the local settings, and translation. The shell
// installs a fresh one at every start (`VxeTunnel::install`), which also empties the cache of
// published names. Panels and dialogs of the note tab stay the default's until their screens
// exist.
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
  VxeViewContext appContext() override;

  std::optional<QString> docName(const QString &gsId) override;
  QString docPreview(const QString &gsId, std::optional<qint64> lineUid) override;
  std::optional<TunnelPubDocName> pubDocNameCache(const QString &pubKey, const QString &gsId) override;
  void setToolbarPanel(bool use) override;

  QCoro::Task<QString> fileNameGet(QString fileId) override;
  QCoro::Task<QString> pubDocName(QString pubKey, QString gsId) override;
  QCoro::Task<QString> iconFavoriteGet() override;
  QCoro::Task<> iconFavoriteSet(QString icons) override;
  QCoro::Task<QString> transDo(QString text) override;

  /// The published names fetched so far, in order (never pruned; the first match counts).
  const std::vector<TunnelPubDocName> &pubNames() const { return pubNames_; }

 private:
  std::vector<TunnelPubDocName> pubNames_;
};
