#pragma once
// The editor's document: the model's document with the display state the editor keeps on it.
#include <optional>

#include "vxdoc/doc.h"

class VxeScope;
class VxeLine;

class VxeDocUi : public VxeDoc {
 public:
  using VxeDoc::VxeDoc;
  /// The editor scope showing the document; set and cleared by the scope.
  VxeScope *scope = nullptr;
  /// The line under the mouse; none outside the document view.
  VxeLine *hoverLine = nullptr;
};
