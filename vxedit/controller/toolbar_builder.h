#pragma once
// BasicToolbarBuilder: makes the desktop button rows and block toolbars of one editor for the
// editor's toolbar. One per editor, made by its scope; the scope itself calls none of it.
class VxeScope;

class BasicToolbarBuilder {
 public:
  explicit BasicToolbarBuilder(VxeScope &scope) : scope(scope) {}
  VxeScope &scope;
};
