#pragma once
// The settings side panel of the note screen, chosen by the kind of the block around the caret:
// each block kind with settings builds its own panel here.
class QWidget;
class VxeLine;
class VxeScope;

/// The block line nearest above the caret's line of `scope` (the line itself included) when its
/// kind has a settings panel of its own; null when there is none or the nearest block's kind
/// has none (the cell settings serve it).
VxeLine *settingPanelBlock(VxeScope *scope);
/// The settings panel for that block; null when there is none.
QWidget *settingPanelBuild(VxeScope *scope);
