#pragma once
// The editor's one way to its host application: settings read at the moment of use, the
// host's side panels, and requests for files, images, names, dialogs, navigation and
// translation.
//
// `VxeTunnel` itself is the complete default: settings answer neutral values, panels and
// dialogs do nothing, names are "<UNKNOWN>". The application derives its own and installs it
// with `install`; every use reads `g()` afresh, so nothing keeps the old host.
#include <qcoro/qcorotask.h>
#include <QImage>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>

#include "cobase/json.h"
#include "vxdoc/items/line_items.h"
#include "vxedit/controller/view_api.h"

class QWidget;
class VxeLine;
class VxeController;

/// Pixel size of a stored image.
struct IntSize {
  qint64 width = 0;
  qint64 height = 0;
};

/// A file of a published note. Reading a field that was never set throws.
class TunnelFileInfo {
 public:
  QString name() const;
  bool isImg() const;
  QImage img() const;
  void setName(QString v) { name_ = std::move(v); }
  void setIsImg(bool v) { isImg_ = v; }
  void setImg(QImage v) { img_ = std::move(v); }

 private:
  std::optional<QString> name_;
  std::optional<bool> isImg_;
  std::optional<QImage> img_;
};

/// One cached name of a note linked from a published note.
struct TunnelPubDocName {
  QString pubKey;
  QString gsId;
  QString name;
};

class VxeTunnel {
 public:
  virtual ~VxeTunnel();

  /// The installed host; a default one is made and kept on first use.
  static VxeTunnel &g();
  /// Replaces the host (the application at start and at each restart); null empties the slot.
  static void install(std::unique_ptr<VxeTunnel> host);
  /// Whether the installed host is the default one (no application installed its own).
  static bool isDefault();

  // ---- settings, asked again at every build or paint
  virtual bool isDark() { return false; }
  virtual bool isDesignMode() { return false; }
  virtual bool isDev() { return false; }
  virtual bool isDevOrPreview() { return false; }
  virtual bool isDevDebug() { return false; }
  virtual bool isDevInfo() { return false; }
  virtual bool useToolbarKey() { return false; }
  virtual bool useToolbarPanel() { return false; }
  virtual bool foldingCnt() { return false; }
  virtual bool foldingBox() { return false; }
  virtual bool indentPara() { return true; }
  virtual bool markToc() { return true; }
  virtual int fontSize() { return 14; }
  virtual int wheelAccel() { return 5; }
  virtual bool scrollModified() { return false; }
  virtual bool scrollInprogress() { return false; }
  virtual bool hasTransKey() { return false; }
  virtual bool settingPanelShown() { return false; }
  virtual VxeViewContext appContext() { return nullptr; }

  // ---- notes
  /// Display name of a linked note; none when the host does not know it.
  virtual std::optional<QString> docName(const QString &gsId);
  virtual QString docPreview(const QString &gsId, std::optional<qint64> lineUid);
  virtual std::optional<TunnelPubDocName> pubDocNameCache(const QString &pubKey, const QString &gsId);

  // ---- the host's panels
  virtual void showToolbarPanel(bool show) { (void)show; }
  virtual void setToolbarPanel(bool use) { (void)use; }
  virtual void showSettingPanel(bool show) { (void)show; }
  virtual void showWidgetPanel(bool show, VxeLine *line) { (void)show, (void)line; }

  // ---- files and images
  virtual QCoro::Task<QImage> loadImage(QString fileId);
  virtual QCoro::Task<QImage> loadInlineImage(QString fileId);
  virtual QCoro::Task<QImage> loadImageFromKey(FileKey key);
  virtual QCoro::Task<QString> fileNameGet(QString fileId);
  virtual QCoro::Task<TunnelFileInfo> pubLoadFile(QString pubKey, QString fileId);
  /// The default fails with "Not implemented".
  virtual QCoro::Task<IntSize> imageSizeFileId(QString fileId);
  virtual QCoro::Task<> displayImage(VxeViewContext context, bool isFileKey, QString fileIdOrKey,
                                     QImage image, QString title);
  virtual QCoro::Task<> downloadFileAndView(bool isFileKey, QString fileIdOrKey);
  virtual QCoro::Task<> fileInsertData(VxeController *controller, QByteArray bytes);

  // ---- links, notes and publishing
  virtual QCoro::Task<> openNote(QString gsId, std::optional<qint64> lineId = {},
                                 std::optional<QString> noteGroupStrId = {},
                                 std::optional<QString> searchStr = {});
  virtual QCoro::Task<> openPublish(QString pubKey);
  virtual QCoro::Task<QString> pubDocName(QString pubKey, QString gsId);
  virtual QCoro::Task<bool> popupUrlLink(VxeController *controller);

  // ---- dialogs for inline items
  virtual QCoro::Task<std::optional<bool>> popupUrlLinkModify(VxeViewContext context, VxeLine *line,
                                                              int itemIndex, int caret);
  virtual QCoro::Task<bool> popupDocLinkModify(int caret, QString gsId, VxeLine *line, Json item);
  virtual QCoro::Task<> popupAlarmModify(VxeViewContext context, QString gsId, VxeLine *line, int itemIndex,
                                         Json item, VxeController *controller);
  virtual QCoro::Task<> imgPopupMenu(VxeViewContext context, VxeLine *line, Json item, int itemIndex,
                                     QPointF globalPos);

  // ---- icons and translation
  virtual QCoro::Task<QString> iconFavoriteGet();
  virtual QCoro::Task<> iconFavoriteSet(QString icons);
  virtual QCoro::Task<QString> transDo(QString text);

  // ---- tasks
  /// Runs `task`, which no caller awaits (a dialog a settings row opens), to its end; an error
  /// it ends with is reported, never lost. The default hands it to `cuDevE` with the title
  /// "Error"; the application runs the task in its guarded zone.
  virtual void spawn(QCoro::Task<> task);

 protected:
  /// The image a default host gives for every image request.
  static QImage placeholderImage();
};
