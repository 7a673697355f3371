#pragma once
// The PDF export's page cutter: photographs of a note arrive top to bottom and leave as pages
// of a fixed height, each cut at the lowest row that only blank space and tall vertical runs of
// one colour cross, so that no line of text is split between two pages.
//
// It keeps only the rows of the page being cut (and the rows just above it that the cut test
// compares against), never the whole note: a 100-page note would otherwise be a 2.5 GB image.
#include <QImage>
#include <functional>

/// Whether the pages may be cut at row `y` of `image`: every pixel is opaque white or has the
/// colour of the pixels at its x in each of the 19 rows above, none of which may be row 0.
bool checkWhiteLine(const QImage &image, int y);

class PageCutter {
 public:
  /// Pages `width` pixels wide and `pageRows` high, each handed to `onPage` as it is cut.
  PageCutter(int width, int pageRows, std::function<void(const QImage &)> onPage);

  /// Appends a photograph (any format; converted to RGBA) below the rows so far.
  void add(const QImage &photo);
  /// Cuts the rest: the content is `contentRows` rows tall (rows below are ignored). Pages after
  /// the last cut hold the remaining rows, the rest of each page white.
  void finish(int contentRows);
  int pagesCut() const { return pages_; }

  static constexpr int kCompareRows = 20;  // a cut row and the 19 rows above it

 private:
  // Cuts one page starting at start_; `end` is the first row past what may go into pages.
  void cutOne(int end);
  int rowsHeld() const { return base_ + held_; }  // first global row not held
  void dropBelow(int row);

  int width_, pageRows_;
  std::function<void(const QImage &)> onPage_;
  QImage buf_;    // rows [base_, base_ + held_) of the note, RGBA8888
  int base_ = 0;  // global row of buf_'s first row
  int held_ = 0;
  int start_ = 0;  // global first row of the next page
  int pages_ = 0;
};
