// A bounded queue from the walk to the workers: the walk waits while it is full, so a huge
// tree never sits in memory; workers wait while it is empty until it is closed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

template <typename T>
class CWorkQueue {
 public:
  explicit CWorkQueue(size_t capacity) : m_capacity(capacity) {}

  // False when the queue was closed.
  bool Push(T item) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_notFull.wait(hold, [&] { return m_closed || m_items.size() < m_capacity; });
    if (m_closed) return false;
    m_items.push_back(std::move(item));
    m_notEmpty.notify_one();
    return true;
  }

  // False once the queue is closed and empty.
  bool Pop(T* item) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_notEmpty.wait(hold, [&] { return m_closed || !m_items.empty(); });
    if (m_items.empty()) return false;
    *item = std::move(m_items.front());
    m_items.pop_front();
    m_notFull.notify_one();
    return true;
  }

  // No more items; what is queued is still handed out.
  void Close() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_closed = true;
    m_notEmpty.notify_all();
    m_notFull.notify_all();
  }

 private:
  size_t m_capacity;
  std::mutex m_lock;
  std::condition_variable m_notEmpty;
  std::condition_variable m_notFull;
  std::deque<T> m_items;
  bool m_closed = false;
};
