// The debug builds' per-thread allocation count.
#include "engine/core/allocation_count.h"

#include <cstdlib>
#include <new>

#if !defined(NDEBUG) && defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own entry point; the compiler ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*,
                                                                          std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

namespace engine {
namespace {

// Constant-initialised, so touching them from inside an allocation never allocates.
thread_local int64_t allocations = 0;
thread_local int32_t uncounted = 0;

[[maybe_unused]] void Count() {
  if (uncounted == 0) ++allocations;
}

#if !defined(NDEBUG) && defined(__SANITIZE_ADDRESS__)
void OnMalloc(const volatile void*, std::size_t) {
  Count();
}
void OnFree(const volatile void*) {}
// Installed while the program starts, before anything is counted.
[[maybe_unused]] const int installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
#endif

}  // namespace

int64_t ThreadAllocations() {
  return allocations;
}

UncountedAllocations::UncountedAllocations() {
  ++uncounted;
}
UncountedAllocations::~UncountedAllocations() {
  --uncounted;
}

}  // namespace engine

#if !defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
// Only the plain forms: the array and aligned forms of the library call these or count nothing
// we rely on.
void* operator new(std::size_t n) {
  engine::Count();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  engine::Count();
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#endif
