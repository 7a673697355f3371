#pragma once
// Accessibility of the render tree. A box that means something to a reader of the screen (a
// document line) answers `semantics()` with its key and its text; the render host's accessible
// interface (Qt's QAccessible) has one child per such box that is in the tree now, in tree
// order, with the box's text as its name and value, the key under `kSemanticsKeyText`, and the
// box's area on the screen. Boxes are found again by their key.
//
// The boxes are collected anew at every question, so they cost nothing while no assistive
// technology asks; each question walks the host's boxes (the built part of a document).
#include <QAccessible>
#include <vector>

#include "render/render_box.h"

/// The text type under which a box's accessible interface gives its semantics key.
inline constexpr QAccessible::Text kSemanticsKeyText = QAccessible::UserText;

/// The boxes of `root`'s subtree (itself included) that have semantics, in tree order.
std::vector<RenderBox *> semanticBoxes(RenderBox *root);
/// The first of them whose key is `key`; null when none is.
RenderBox *findSemantics(RenderBox *root, const QString &key);
/// Installs (once) the accessible interface of render hosts.
void renderAccessibilityInit();
