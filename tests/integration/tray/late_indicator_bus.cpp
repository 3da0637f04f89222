// Preloaded into the program (LD_PRELOAD) to make the indicator library's own
// session-bus connection arrive late: its first asynchronous g_bus_get starts
// 300 ms after the call. With a status-notifier watcher already on the bus,
// the library then learns of the watcher before it has a connection, which is
// the start-up order a loaded machine produces now and then.
//
// Only calls made from the indicator library itself are delayed, and only the
// first: everything else, the program's own connection included, is untouched.
#include <dlfcn.h>
#include <gio/gio.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

constexpr guint kDelayMs = 300;

using BusGetFn = void (*)(GBusType, GCancellable*, GAsyncReadyCallback, gpointer);

BusGetFn real_bus_get() {
  static const auto real = reinterpret_cast<BusGetFn>(dlsym(RTLD_NEXT, "g_bus_get"));
  return real;
}

bool called_from_indicator_library(const void* return_address) {
  Dl_info info{};
  if (!dladdr(return_address, &info) || !info.dli_fname) return false;
  return std::strstr(info.dli_fname, "appindicator") != nullptr;
}

struct DelayedCall {
  GBusType type;
  GCancellable* cancellable;  // owned reference, may be null
  GAsyncReadyCallback callback;
  gpointer user_data;
};

gboolean start_delayed_call(gpointer data) {
  std::unique_ptr<DelayedCall> call(static_cast<DelayedCall*>(data));
  real_bus_get()(call->type, call->cancellable, call->callback, call->user_data);
  if (call->cancellable) g_object_unref(call->cancellable);
  return G_SOURCE_REMOVE;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void g_bus_get(GBusType type, GCancellable* cancellable,
                                                               GAsyncReadyCallback callback, gpointer user_data) {
  static std::atomic<bool> delayed_once{false};
  if (called_from_indicator_library(__builtin_return_address(0)) && !delayed_once.exchange(true)) {
    auto call = std::make_unique<DelayedCall>(
        DelayedCall{type, cancellable ? G_CANCELLABLE(g_object_ref(cancellable)) : nullptr, callback, user_data});
    // The caller's thread-default context, where the reply would have gone.
    GSource* timer = g_timeout_source_new(kDelayMs);
    g_source_set_callback(timer, start_delayed_call, call.release(), nullptr);
    g_source_attach(timer, g_main_context_get_thread_default());
    g_source_unref(timer);
    return;
  }
  real_bus_get()(type, cancellable, callback, user_data);
}
