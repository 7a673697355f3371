#pragma once
// The buffers of the stored-note parser.
#include <simdjson.h>

#include <memory>
#include <string_view>

/// Makes `parser` ready for texts of up to `capacity` bytes nested up to `depth` levels, its
/// document's tape and string buffer included (simdjson would make those only at the first
/// parse). With `huge`, the large buffers (the tape, the string buffer and the structural index,
/// together about thirteen times the capacity) are backed by huge pages: loading a large note
/// writes much of that memory fresh, and with 4 KiB pages a third of a 65 MB note's load went
/// to page faults, so the load grew faster than the note. A system without huge pages ignores
/// the advice. False when the memory is not there.
bool parserAllocate(simdjson::dom::parser &parser, size_t capacity, size_t depth, bool huge);

/// Asks for huge pages behind the whole pages of [p, p + bytes), memory not yet written: a
/// buffer of many megabytes written once pays a fault per 4 KiB page otherwise. Nothing for a
/// buffer smaller than a huge page, or on a system without them.
void adviseHugePages(const void *p, size_t bytes);

/// A copy of `text` followed by the parser's padding (zeros), parsed in place with
/// `realloc_if_needed` false, its pages backed by huge pages as the parser's own buffers are.
/// Null when the memory is not there.
std::unique_ptr<char[]> paddedCopyHuge(std::string_view text);
