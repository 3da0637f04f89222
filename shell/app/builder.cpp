/*
 * Backs the application builder: a new builder draws a random invoke key, and plugins, managed
 * state and hooks collect in its Impl until build_app moves it into the App. Core plugins are kept
 * in their own list and appended as given, with no replacement by name.
 */
#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "shell/app/app_internal.h"
#include "shell/app/core_plugins.h"
#include "shell/base/fatal.h"

namespace shell {

Plugin::~Plugin() = default;

AppBuilder::AppBuilder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;
AppBuilder::~AppBuilder() = default;

namespace {

// 32 bytes from the OS random source, as hex. Fatal on failure.
std::string draw_invoke_key() {
  // getrandom(2) reads the kernel's CSPRNG; GLib's g_random is not meant for secrets.
  std::array<unsigned char, 32> bytes{};
  // getrandom may fill fewer bytes than asked, so each pass continues from where the last stopped;
  // EINTR retries, any other error is fatal.
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      fatal(std::string("failed to draw the invoke key from the OS random source: ") +
            std::strerror(errno));
    }
    filled += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // Each byte becomes two lowercase hex digits, high nibble first: 0xA7 gives "a7", so the key
    // is 64 characters.
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 0xf]);
  }
  return key;
}

}  // namespace

AppBuilder new_builder_without_core_plugins() {
  auto impl = std::make_unique<AppBuilder::Impl>();
  impl->invoke_key = draw_invoke_key();
  return AppBuilder(std::move(impl));
}

void register_core_plugin(AppBuilder& builder, std::unique_ptr<Plugin> plugin) {
  if (plugin) builder.impl().core_plugins.push_back(std::move(plugin));
}

void register_plugin(AppBuilder& builder, std::unique_ptr<Plugin> plugin) {
  if (!plugin) return;
  auto& plugins = builder.impl().plugins;
  // An earlier plugin of the same name is erased first, so only the newest remains, at the end.
  std::erase_if(plugins, [&](const std::unique_ptr<Plugin>& p) { return p->name() == plugin->name(); });
  plugins.push_back(std::move(plugin));
}

void set_command_handler(AppBuilder& builder, CommandHandler handler) {
  builder.impl().command_handler = handler;
}

void set_setup_hook(AppBuilder& builder, SetupHook hook) { builder.impl().setup_hook = hook; }

void add_window_event_hook(AppBuilder& builder, WindowEventHook hook) {
  if (hook) builder.impl().window_event_hooks.push_back(hook);
}

bool manage_state_erased(AppBuilder& builder, std::type_index type, std::shared_ptr<void> value) {
  // try_emplace leaves an existing entry untouched and reports false, so the first value for a
  // type wins.
  return builder.impl().state.try_emplace(type, std::move(value)).second;
}

}  // namespace shell
