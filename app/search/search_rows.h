#pragma once
// The two rows of a search result list: a found note (its icon, name, line count or "folder"
// and the folder path) and one found line under it. Either turns blue while it is selected.
#include <QIcon>
#include <QLabel>
#include <QWidget>

#include "vxedit/items/icon_table.h"
#include "vxnote/note_helper.h"

/// The note's icon: the one its attribute "icon" names in the icon table, else the default
/// note icon.
IconGlyph searchNoteIcon(const Json &attr);

/// A button icon: the Material glyph `name` in `color`.
QIcon searchGlyphIcon(const QString &name, QColor color);

/// A glyph drawn in a square of `size`.
class SearchIconView : public QWidget {
 public:
  SearchIconView(IconGlyph glyph, int size, QWidget *parent = nullptr);
  const IconGlyph &glyph() const { return glyph_; }

 protected:
  void paintEvent(QPaintEvent *) override;

 private:
  IconGlyph glyph_;
};

/// The row of a found note.
class SearchResultRow : public QWidget {
  Q_OBJECT
 public:
  explicit SearchResultRow(const SearchItem &found, QWidget *parent = nullptr);
  void setSelected(bool selected);
  QLabel *name() const { return name_; }
  QLabel *detail() const { return detail_; }
  SearchIconView *icon() const { return icon_; }

 private:
  SearchIconView *icon_;
  QLabel *name_;
  QLabel *detail_;
};

/// The row of a found line: indented, its plain text cut with an ellipsis.
class SearchLineRow : public QLabel {
  Q_OBJECT
 public:
  explicit SearchLineRow(const QString &text, QWidget *parent = nullptr);
  void setSelected(bool selected);
  const QString &fullText() const { return text_; }

 protected:
  void resizeEvent(QResizeEvent *e) override;

 private:
  void elide();
  QString text_;
};

/// The colour of text and icons that are not selected or switched off.
QColor searchTextColor();

/// The colour of a selected row's text: the toolkit's blue, which reads on the dark theme's
/// background as on the light one's (a pure blue is lost on the dark one).
inline const QColor kSearchSelectedColor = QColor(33, 150, 243);
