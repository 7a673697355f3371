#pragma once
// What one text field of a kind may hold, in bytes of UTF-8: of the order of the largest real
// value, so that a server or a damaged file cannot make one field cost memory, disk and every
// later request out of all proportion (a 30 MB login cookie would be stored and sent with each
// sign-in). Fields of content (note texts and attributes, logs, chat texts) have no cap of their
// own: the transport's cap on their message bounds them (64 MiB per answer, 32 MiB per notice).
#include <string>

struct FieldCap {
  size_t maxBytes;
  const char *kind;  // names the kind in errors

  /// Why a value of `bytes` does not fit, or an empty text when it does.
  std::string fault(size_t bytes) const {
    if (bytes <= maxBytes) return {};
    return "is longer than " + std::to_string(maxBytes) + " bytes, too long for " + kind;
  }
};

/// A session, a login cookie, a sign-in token or a password: real ones are tens to hundreds of
/// bytes; a cookie of a few KB is the most any web client keeps.
inline constexpr FieldCap kCredentialCap{4096, "a credential"};
/// An e-mail address (at most 254 bytes where it is delivered), a nickname, a user name or a
/// phone number.
inline constexpr FieldCap kNameCap{1024, "a name or address"};
