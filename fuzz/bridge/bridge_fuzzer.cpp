// Fuzzes what a page can send: the message decoder and the router behind it.
// First byte: the calling page's origin; the rest: the message text. Every
// message that decodes must be answered exactly once.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "shell/bridge/message.h"
#include "shell/bridge/router.h"

namespace {

int g_answers = 0;

bool handler(shell::CommandInvocation&& invocation) {
  if (invocation.command == "take") {
    shell::resolve_command(invocation.reply, invocation.arguments.dump());
    return true;
  }
  if (invocation.command == "drop") {
    shell::CommandInvocation dropped = std::move(invocation);  // answered by the channel itself
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  shell::Origin origin = (data[0] & 1) ? shell::Origin::local : shell::Origin::remote;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  auto decoded = shell::decode_message(text, "k");
  if (!decoded) return 0;

  static shell::CommandAuthority authority;
  static shell::ModuleTable modules = [] {
    shell::ModuleTable table;
    table.add("m", [](std::string_view name, shell::CommandInvocation&& invocation) {
      if (name != "x") return false;
      shell::resolve_command(invocation.reply, std::string("null"));
      return true;
    });
    return table;
  }();
  shell::Router router{&authority, handler, &modules};

  g_answers = 0;
  shell::CommandInvocation invocation;
  invocation.command = std::move(decoded.value().command);
  invocation.arguments = std::move(decoded.value().arguments);
  invocation.raw_arguments = std::move(decoded.value().raw_arguments);
  invocation.reply = shell::ReplyChannel(std::make_shared<int>(0), [](void*, shell::CommandAnswer) { ++g_answers; });
  shell::route_invocation(router, std::move(invocation), {"main", "main", origin, "app://localhost/"});
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  if (g_answers != 1) std::abort();
  return 0;
}
