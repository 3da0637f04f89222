// RAII for GLib and GObject resources.
//
// GObjectPtr<T> owns one GObject reference; adopt() takes a reference the
// caller already owns, ref_sink() takes ownership of a floating one.
// GUniquePtr<T> frees plain GLib allocations (gchar*, GError, GBytes, ...);
// out_ptr() lets a GLib call fill one through a T** out-parameter.
// hand_over()/take_back() carry a std::unique_ptr through a gpointer to a
// callback or destroy notify, so ownership stays visible across the C edge.
#pragma once

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <string>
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
template <>
struct GFreeDeleter<GUri> {
  void operator()(GUri* p) const { g_uri_unref(p); }
};
template <>
struct GFreeDeleter<GSource> {
  void operator()(GSource* p) const { g_source_unref(p); }
};
template <>
struct GFreeDeleter<GDir> {
  void operator()(GDir* p) const { g_dir_close(p); }
};

template <typename T>
using GUniquePtr = std::unique_ptr<T, GFreeDeleter<T>>;

// An out-parameter for a GLib call: `g_call(..., out_ptr(error))` stores
// what the call gave into `error` when the full expression ends.
template <typename T>
class OutPtr {
 public:
  explicit OutPtr(GUniquePtr<T>& owner) : owner_(owner) {}
  OutPtr(const OutPtr&) = delete;
  OutPtr& operator=(const OutPtr&) = delete;
  ~OutPtr() {
    if (raw_) owner_.reset(raw_);
  }
  operator T**() { return &raw_; }

 private:
  GUniquePtr<T>& owner_;
  T* raw_ = nullptr;
};

template <typename T>
OutPtr<T> out_ptr(GUniquePtr<T>& owner) {
  return OutPtr<T>(owner);
}

// The message of a GError that may be missing, else `fallback`.
inline std::string error_message(const GUniquePtr<GError>& error, const char* fallback) {
  return error && error->message ? error->message : fallback;
}

// Ownership through a gpointer: hand_over() gives up the object to a C
// callback's data; the callback (or the destroy notify) takes it back.
template <typename T>
gpointer hand_over(std::unique_ptr<T> owned) {
  return owned.release();
}
template <typename T>
std::unique_ptr<T> take_back(gpointer data) {
  return std::unique_ptr<T>(static_cast<T*>(data));
}
// A GDestroyNotify and a GClosureNotify that free a handed-over object.
template <typename T>
void free_handed(gpointer data) {
  take_back<T>(data);
}
template <typename T>
void free_handed_closure(gpointer data, GClosure*) {
  take_back<T>(data);
}

}  // namespace shell
