// RAII for GLib and GObject resources.
//
// GObjectPtr<T> owns one GObject reference; adopt() takes a reference the
// caller already owns, ref_sink() takes ownership of a floating one.
// GUniquePtr<T> frees plain GLib allocations (gchar*, GError, GBytes, ...).
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace shell {

template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  static GObjectPtr ref(T* object) {
    if (object) g_object_ref(object);
    return GObjectPtr(object);
  }
  static GObjectPtr ref_sink(T* object) {
    if (object) g_object_ref_sink(object);
    return GObjectPtr(object);
  }

  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_) g_object_unref(object_);
  }

  T* get() const { return object_; }
  T* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

template <typename T>
struct GFreeDeleter;

template <>
struct GFreeDeleter<gchar> {
  void operator()(gchar* p) const { g_free(p); }
};
template <>
struct GFreeDeleter<GError> {
  void operator()(GError* p) const { g_error_free(p); }
};
template <>
struct GFreeDeleter<GBytes> {
  void operator()(GBytes* p) const { g_bytes_unref(p); }
};
template <>
struct GFreeDeleter<GVariant> {
  void operator()(GVariant* p) const { g_variant_unref(p); }
};
template <>
struct GFreeDeleter<GChecksum> {
  void operator()(GChecksum* p) const { g_checksum_free(p); }
};
template <>
struct GFreeDeleter<GKeyFile> {
  void operator()(GKeyFile* p) const { g_key_file_unref(p); }
};
template <>
struct GFreeDeleter<GMainLoop> {
  void operator()(GMainLoop* p) const { g_main_loop_unref(p); }
};
template <>
struct GFreeDeleter<GMainContext> {
  void operator()(GMainContext* p) const { g_main_context_unref(p); }
};

template <typename T>
using GUniquePtr = std::unique_ptr<T, GFreeDeleter<T>>;

}  // namespace shell
