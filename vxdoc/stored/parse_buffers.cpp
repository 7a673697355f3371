// The parser's buffers, made at once and backed by huge pages (parse_buffers.h).
#include "vxdoc/stored/parse_buffers.h"

#include <cstdint>
#include <cstring>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

// The whole pages inside [p, p + bytes): advice may only name memory the buffer owns. A buffer
// smaller than a huge page gets none (a call for nothing).
void adviseHugePages([[maybe_unused]] const void *p, [[maybe_unused]] size_t bytes) {
#ifdef __linux__
  constexpr size_t kHugePage = size_t(2) << 20;
  if (bytes < kHugePage) return;
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t begin = (uintptr_t(p) + page - 1) & ~(page - 1);
  uintptr_t end = (uintptr_t(p) + bytes) & ~(page - 1);
  if (p && end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

bool parserAllocate(simdjson::dom::parser &parser, size_t capacity, size_t depth, bool huge) {
  if (parser.allocate(capacity, depth) != simdjson::SUCCESS) return false;
  if (parser.doc.allocate(capacity) != simdjson::SUCCESS) return false;
  if (huge) {
    // The lengths are the least the parser allocates for its capacity (simdjson's document and
    // stage-one allocations round up from these).
    adviseHugePages(parser.doc.tape.get(), capacity * sizeof(uint64_t));
    adviseHugePages(parser.doc.string_buf.get(), 5 * capacity / 3);
    if (parser.implementation)
      adviseHugePages(parser.implementation->structural_indexes.get(), capacity * sizeof(uint32_t));
  }
  return true;
}

std::unique_ptr<char[]> paddedCopyHuge(std::string_view text) {
  std::unique_ptr<char[]> copy(new (std::nothrow) char[text.size() + simdjson::SIMDJSON_PADDING]);
  if (!copy) return nullptr;
  adviseHugePages(copy.get(), text.size());
  std::memcpy(copy.get(), text.data(), text.size());
  std::memset(copy.get() + text.size(), 0, simdjson::SIMDJSON_PADDING);
  return copy;
}
