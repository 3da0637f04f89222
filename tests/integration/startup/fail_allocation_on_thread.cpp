// Loaded with LD_PRELOAD: operator new fails with std::bad_alloc, as it does
// when memory runs out, on every thread whose name is the value of
// FAIL_ALLOCATION_ON_THREAD. Everything else allocates as usual.
#include <sys/prctl.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool allocation_should_fail() {
  const char* target = std::getenv("FAIL_ALLOCATION_ON_THREAD");
  if (!target) return false;
  char name[16] = {};  // the kernel's limit, terminator included
  if (::prctl(PR_GET_NAME, name) != 0) return false;
  return std::strncmp(name, target, sizeof name) == 0;
}

}  // namespace

void* operator new(std::size_t size) {
  if (allocation_should_fail()) throw std::bad_alloc();
  for (;;) {
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* operator new[](std::size_t size) { return ::operator new(size); }
