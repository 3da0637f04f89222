// Native objects that pages hold by number (images, open line readers),
// until the page closes them ("plugin:resources|close") or the process ends.
// Main thread only, like the commands that use it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace shell {

struct Resource {
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  std::uint32_t add(std::shared_ptr<Resource> resource) {
    std::uint32_t id = next_++;
    items_.emplace(id, std::move(resource));
    return id;
  }
  // The resource `id` if it is a T, else nullptr.
  template <typename T>
  std::shared_ptr<T> get(std::uint32_t id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  bool close(std::uint32_t id) { return items_.erase(id) > 0; }

 private:
  std::map<std::uint32_t, std::shared_ptr<Resource>> items_;
  std::uint32_t next_ = 1;
};

}  // namespace shell
