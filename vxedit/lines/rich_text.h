#pragma once
// Builds the render boxes of one rendered line: the line's paragraph and, inside it, the boxes
// of its sub-runs (each a paragraph of its own in its code, expression or script box, wrapped in
// an editable box when the line is editable). Inline items come from a factory the document view
// fills; without one they are empty boxes of the right size.
#include <optional>

#include "vxedit/lines/editable_box.h"
#include "vxedit/lines/paragraph.h"

/// Colours and offsets of the sub-run boxes.
inline constexpr QRgb kCodeRunBg = 0x64FFF176;        // yellow 300 at alpha 100
inline constexpr QRgb kExpressionRunBg = 0x6464B5F6;  // blue 300 at alpha 100

/// What the boxes of one line are made with.
struct VxeRichTextArgs {
  Qt::Alignment align = Qt::AlignLeft;
  std::optional<QString> highlight;
  /// Set for an editable line: each sub-run is wrapped in an editable box made from these
  /// (its start and len are the run's, its band off, no records).
  std::optional<VxeEditableArgs> runEditable;
  VxeInlineFactory items;  // inline items; none: placeholders
};

/// The paragraph of a whole line from what line2span gave; an editor line (VxeLineUi) gets its
/// paraH written after each layout.
std::unique_ptr<RenderVxeParagraph> vxeRichText(VxeLine *line, VxeSpan span, const VxeRichTextArgs &args);
/// What vxeRichText shows in its paragraph (for a paragraph given new content in place).
VxeParaContent vxeRichContent(VxeLine *line, VxeSpan span, const VxeRichTextArgs &args);
/// The box of one sub-run: its paragraph (start and len of the run, no records), moved 2 right
/// and 4 up for superscript, 1 right and 2 down for subscript, in a rounded box with padding 3
/// left and right for code and expression text.
std::unique_ptr<RenderBox> vxeSubRunBox(VxeLine *line, const VxeTextSpan &run, const VxeRichTextArgs &args);
