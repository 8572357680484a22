// ThreadValue: a value of each thread, kept by the module that declares
// it. Modules that are loaded and freed while threads run use it in place
// of thread-local storage, whose blocks the host loader would leave behind
// in every thread that touched them (and which leak checkers then walk).
#pragma once

#include <map>
#include <mutex>

#include "platform/kernel.h"

template <typename T>
class ThreadValue {
 public:
  explicit ThreadValue(const T& initial = T()) : initial_(initial) {}
  ThreadValue(const ThreadValue&) = delete;
  ThreadValue& operator=(const ThreadValue&) = delete;

  // The calling thread's value, made from the initial one on first use; it
  // keeps its address for the module's life.
  T& get() {
    std::lock_guard<std::mutex> guard(lock_);
    return values_.try_emplace(GetCurrentThreadId(), initial_).first->second;
  }

 private:
  const T initial_;
  std::mutex lock_;
  std::map<DWORD, T> values_;
};
