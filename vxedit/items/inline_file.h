#pragma once
// The view of an inline file item ("attach" and "fileKey"): an image shown at its scaled size,
// fading in, resizable in proportion by its corner ball where the editor can edit; any other
// file as an outlined "file: <name>" button. Everything is loaded and opened through the host
// interface (VxeTunnel); the view writes nothing of the item but its "scale".
//
// What a view loaded is kept on the line, by the item's character id, so a rebuild of the line
// shows it again without loading anew; an item changed to another file loads its own.
#include <QImage>
#include <QObject>
#include <map>
#include <memory>
#include <optional>

#include "coui/co_animation.h"
#include "render/render_proxy.h"
#include "vxedit/items/inline_items.h"

/// Whether the MIME type the standard extension table gives for `name` is an image type; false
/// for a name the table does not know.
bool fileNameIsImg(const QString &name);

/// What loading one item gave, shared by its views while its line lives.
class InlineFileState : public QObject {
  Q_OBJECT
 public:
  static constexpr int kFadeMs = 300;
  explicit InlineFileState(std::string source) : source(std::move(source)) {}
  const std::string source;  // the item's kind and file reference, for which this was loaded
  CoAnimation fade{kFadeMs, kFadeMs};
  QString name;
  bool loaded = false;
  bool isImg = false;
  QImage image;
  std::optional<QString> error;  // the failure that ended loading

 signals:
  /// Loading ended (loaded or failed).
  void finished();
};

/// The loaded states of one line's inline files, by the item's character id.
struct InlineFileStates {
  std::map<qint64, std::shared_ptr<InlineFileState>> byCharId;
};

class InlineFile : public RenderProxyBox {
 public:
  /// The item map `item` at content index `itemIndex` of `ctx.line`.
  InlineFile(const ItemViewContext &ctx, Json item, int itemIndex);
  ~InlineFile() override;

  const InlineFileState &state() const { return *state_; }
  /// The size the item is shown at: "ow" and "oh" times "scale" (at least 0.1), truncated.
  QSize displayedSize() const;
  /// The item's map as the view holds it ("scale" rewritten by resizing).
  const Json &item() const { return item_; }

 private:
  void build();
  std::unique_ptr<RenderBox> imageView();
  void resized(int width);
  ItemViewContext ctx_;
  Json item_;
  int index_;
  bool isFileKey_ = false;
  QString ref_;  // the "key" (a FileKey as JSON text) or the "id"
  std::shared_ptr<InlineFileState> state_;
  QObject guard_;  // ends the connections to the state with the view
  int shownWidth_ = 0;
  QPointF lastPress_;  // global position of the last primary or secondary press on the image
};
