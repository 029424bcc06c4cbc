// The memory the workers read their files' first blocks into: one mapping, made and filled
// with pages by one thread before the others start. A first touch of fresh memory, from many
// threads at once while others grow their heaps, waits on the process's lock on its memory:
// 64 workers faulting in their blocks as the scan went made it a fifth slower.
#pragma once

#include <cstddef>
#include <cstdint>

class CBlockMemory {
 public:
  explicit CBlockMemory(size_t bytes);  // empty when it could not be had
  ~CBlockMemory();
  CBlockMemory(const CBlockMemory&) = delete;
  CBlockMemory& operator=(const CBlockMemory&) = delete;

  uint8_t* data() const { return m_data; }  // null when empty
  size_t size() const { return m_size; }

 private:
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
};
