#pragma once
// The layout of the application's screens. The settings hold the current one; the scroll views
// below them choose their scrolling rule from it, so it lives where both can reach it.

/// Desktop: mouse and keyboard on a large window; mobile: the narrow touch layout.
enum class LayoutMode { desktop, mobile };
