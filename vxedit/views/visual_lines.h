#pragma once
// Finding a line's laid-out rows: the editable box below a line view, and the width the line's
// text is laid out at. The controller measures the rows themselves (getInline).
class RenderBox;
class RenderEditableProxyBox;

/// The editable line box below `box`: each child in order is taken when it is one, otherwise
/// searched below; a later child's box wins over an earlier one's. Null when there is none.
RenderEditableProxyBox *findEditableProxy(const RenderBox *box);
