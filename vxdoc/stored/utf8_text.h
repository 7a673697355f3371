#pragma once
// The text runs of a stored note, decoded from UTF-8.
#include <string_view>

#include <QString>

/// What QString::fromUtf8 gives for `utf8`, unit for unit. A note's runs are mostly ASCII and
/// otherwise well-formed characters of two or three bytes (Hangul): those are decoded here, ASCII
/// sixteen bytes at a time; anything else (a malformed sequence, a byte-order mark) is left to
/// Qt, whose replacement rules then hold.
QString utf8Text(std::string_view utf8);
