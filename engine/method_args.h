#pragma once
// Argument lists of channel methods.
#include <QVariant>
#include <optional>

/// The list a method requires: one letter per element, 's' text, 'i' 32-bit integer, 'b' bool,
/// 'y' byte list. No value when `arguments` is not such a list; the caller answers
/// badArgumentsMessage.
std::optional<QVariantList> argumentList(const QVariant &arguments, const char *types);

/// "Expected N-element list".
QString badArgumentsMessage(int elements);
