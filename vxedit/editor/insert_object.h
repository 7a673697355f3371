#pragma once
// The icon picker: every icon of the named icon table, the user's favourites first, and a
// colour for the chosen icon. The favourites are kept by the host as ids joined with ",". A tap
// hands the icon and colour to the caller at once; a long press toggles the icon among the
// favourites. The caller applies the choice and closes the dialog.
#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "vxedit/items/icon_table.h"

class ConCheckTile;
class QGridLayout;
class QScrollArea;
class VxeController;

class InsertObject : public QWidget {
  Q_OBJECT
 public:
  using OnSelect = std::function<void(const EmojiIcon &icon, std::optional<QColor> color)>;
  static constexpr int kPerRow = 10;
  static constexpr QRgb kBlue = 0xFF2196F3;
  /// `cr`: the colour as stored text (empty: none); `id`: the icon to preselect.
  InsertObject(OnSelect onSelect, QString cr = {}, std::optional<QString> id = {}, QWidget *parent = nullptr);

  bool loaded() const { return favourites_.has_value(); }
  /// The ids in grid order: the favourites as loaded, then the other icons in table order.
  QStringList gridIds() const { return firstIds_ + otherIds_; }
  const QStringList &favourites() const { return *favourites_; }
  std::optional<QColor> color() const { return color_; }
  const EmojiIcon *preselected() const { return preselected_; }
  /// The button of `id` in the grid; none when not shown.
  QWidget *iconButton(const QString &id) const;
  /// Rows of the grid as built.
  int rowCount() const;

  /// A long press on `id`: toggles it among the favourites and stores them through the host.
  QCoro::Task<> toggleFavourite(QString id);
  /// Opens the colour picker on the icon colour; a chosen colour becomes it.
  QCoro::Task<> chooseColor();
  void setColor(std::optional<QColor> c);
  /// "Close": hands over the preselected icon when there is one, else closes the dialog.
  void close();

 private:
  QCoro::Task<> init();
  void rebuild();
  QWidget *genBtn(const QString &id);
  OnSelect onSelect_;
  std::optional<QStringList> favourites_;
  QStringList firstIds_, otherIds_;
  const EmojiIcon *preselected_ = nullptr;
  std::optional<QColor> color_;
  QWidget *body_ = nullptr;
  QGridLayout *grid_ = nullptr;
  QHash<QString, QWidget *> buttons_;
};

/// Shows the picker in a dialog titled `title` (500 x 500, no action buttons); completes when
/// the dialog closes.
QCoro::Task<> popupInsertObject(QWidget *context, QString title, InsertObject::OnSelect onSelect,
                                QString cr = {}, std::optional<QString> id = {});

/// Inserts `icon` (in `color`, none: uncoloured) as an inline icon item at the caret of
/// `controller`, as one undo step, and puts the caret after it.
void vxeInsertIcon(VxeController &controller, const EmojiIcon &icon, std::optional<QColor> color);
