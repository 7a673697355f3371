#pragma once
// The buffers of the stored-note parser.
#include <simdjson.h>

/// Asks the system to back the parser's large buffers (the tape, the string buffer and the
/// structural index, together about thirteen times its capacity) with huge pages. Loading a
/// large note writes much of that memory fresh, and with 4 KiB pages a third of a 65 MB
/// note's load went to page faults, so the load grew faster than the note. Call right after
/// `allocate`; a system without huge pages ignores the advice.
void parserBuffersAdviseHuge(simdjson::dom::parser &parser);
