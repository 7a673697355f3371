// Huge-page advice for the parser's buffers (parse_buffers.h).
#include "vxdoc/stored/parse_buffers.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// The whole pages inside [p, p + bytes): advice may only name memory the buffer owns.
void adviseHuge([[maybe_unused]] const void *p, [[maybe_unused]] size_t bytes) {
#ifdef __linux__
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t begin = (uintptr_t(p) + page - 1) & ~(page - 1);
  uintptr_t end = (uintptr_t(p) + bytes) & ~(page - 1);
  if (p && end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

}  // namespace

void parserBuffersAdviseHuge(simdjson::dom::parser &parser) {
  // The lengths are the least the parser allocates for its capacity (simdjson's document and
  // stage-one allocations round up from these).
  const size_t capacity = parser.capacity();
  adviseHuge(parser.doc.tape.get(), capacity * sizeof(uint64_t));
  adviseHuge(parser.doc.string_buf.get(), 5 * capacity / 3);
  if (parser.implementation)
    adviseHuge(parser.implementation->structural_indexes.get(), capacity * sizeof(uint32_t));
}
