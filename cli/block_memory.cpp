/*
 * Holds one anonymous mapping from constructor to destructor.
 */
#include "cli/block_memory.h"

#include <sys/mman.h>

CBlockMemory::CBlockMemory(size_t bytes) {
  if (bytes == 0) return;
  // MAP_POPULATE has the kernel fault the pages in during this call.
  void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (mapped == MAP_FAILED) return;
  m_data = static_cast<uint8_t*>(mapped);
  m_size = bytes;
}

CBlockMemory::~CBlockMemory() {
  if (m_data != nullptr) munmap(m_data, m_size);
}
