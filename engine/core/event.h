// Handler lists: the board's parameterless events and listener lists keyed by receiver and
// operation.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"

namespace engine {

// Raising calls every handler registered at that moment, in registration order (a snapshot, so a
// handler may add or withdraw handlers, itself included, without disturbing the raise). A handler
// is identified by its receiving object and member operation: adding the same pair twice registers
// it twice, withdrawing removes one registration, withdrawing an absent pair does nothing. Handlers
// whose receiver has been destroyed are skipped and dropped, never called.
template <class... Args>
class Event {
 public:
  template <class T>
  void Add(T* receiver, void (T::*operation)(Args...)) {
    entries_.push_back(MakeEntry(receiver, operation));
  }

  template <class T>
  void Remove(T* receiver, void (T::*operation)(Args...)) {
    const Entry key = MakeEntry(receiver, operation);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->receiverRaw == key.receiverRaw && it->operation == key.operation) {
        entries_.erase(it);
        return;
      }
    }
  }

  template <class T>
  bool Contains(T* receiver, void (T::*operation)(Args...)) const {
    const Entry key = MakeEntry(receiver, operation);
    for (const Entry& e : entries_) {
      if (e.receiver.Get() && e.receiverRaw == key.receiverRaw && e.operation == key.operation)
        return true;
    }
    return false;
  }

  void Raise(Args... args) {
    Prune();
    if (entries_.empty()) return;
    // The outermost raise reuses one list; a raise from inside a handler takes its own.
    std::vector<Entry> nested;
    std::vector<Entry>& snapshot = raising_ ? nested : snapshot_;
    snapshot.assign(entries_.begin(), entries_.end());
    struct Depth {
      int& n;
      explicit Depth(int& count) : n(count) { ++n; }
      ~Depth() { --n; }
    } depth(raising_);
    for (const Entry& e : snapshot) {
      if (Object* r = e.receiver.Get()) e.invoke(r, e.operation, args...);
    }
    if (&snapshot == &snapshot_) snapshot_.clear();
  }

  // Room for `handlers` in the raise's list, so a raise allocates nothing.
  void Reserve(size_t handlers) {
    entries_.reserve(handlers);
    snapshot_.reserve(handlers);
  }

  size_t Count() const {
    size_t n = 0;
    for (const Entry& e : entries_) n += e.receiver.Get() ? 1 : 0;
    return n;
  }
  void Clear() { entries_.clear(); }

 private:
  using OperationBytes = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Entry {
    Handle<Object> receiver;
    const void* receiverRaw = nullptr;
    OperationBytes operation{};
    void (*invoke)(Object*, const OperationBytes&, Args...) = nullptr;
  };

  template <class T>
  static Entry MakeEntry(T* receiver, void (T::*operation)(Args...)) {
    static_assert(std::is_base_of_v<Object, T>, "event receivers are engine objects");
    using Op = void (T::*)(Args...);
    static_assert(sizeof(Op) <= sizeof(OperationBytes));
    Entry e;
    e.receiver = Handle<Object>(static_cast<Object*>(receiver));
    e.receiverRaw = static_cast<const void*>(receiver);
    std::memcpy(e.operation.data(), &operation, sizeof(Op));
    e.invoke = [](Object* r, const OperationBytes& bytes, Args... a) {
      Op op;
      std::memcpy(&op, bytes.data(), sizeof(Op));
      (static_cast<T*>(r)->*op)(a...);
    };
    return e;
  }

  void Prune() {
    std::erase_if(entries_, [](const Entry& e) { return !e.receiver.Get(); });
  }

  std::vector<Entry> entries_;
  std::vector<Entry> snapshot_;
  int raising_ = 0;
};

}  // namespace engine
