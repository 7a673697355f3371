#pragma once
// The off-screen copy of an open note that the PDF export photographs: the title row over a
// read-only copy of the note's document, 700 logical pixels wide, in the light theme, as tall as
// its content. It is made from the open note's stored root line map, so the user's editor (its
// width, padding, theme, caret and scroll position) is not touched while it is photographed.
#include <memory>

#include "app/notescreen/pdf_capture.h"

class NoteScreenHost;

/// Builds the copy of the note open in `host`; null when no note is open. The copy reads the
/// host's document once, here.
std::unique_ptr<CaptureSource> makeNoteCaptureCopy(NoteScreenHost &host);
