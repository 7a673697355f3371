#include "host/patchwell/patchwell.h"

#include <cstdlib>

int32_t doServerUpdate(void *, const char16_t *, const char16_t *) {
  const char *result = std::getenv("PATCHWELL_RESULT");
  return result ? int32_t(std::strtol(result, nullptr, 10)) : 0;
}
