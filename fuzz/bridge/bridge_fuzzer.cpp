// Fuzzes what reaches the shell from a relay: the road of one message text
// (key, sending document, command name, then the arguments' decoding) and the
// router behind it, with the application's real permission tables, so that
// admitted module calls reach the module branch.
//
// First byte: bits 0-2 pick the sending document, bit 3 the window, bit 4
// whether the right key and the document's address are put in front of each
// message (otherwise each is the whole text). The rest holds one or more
// messages, split at NUL bytes, that one web view receives in turn, so that a
// large call's announcement and its pieces meet. Every message must be
// answered exactly once: at once, or through its reply channel.
#include <glib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "lumivane/authority.h"
#include "shell/bridge/admission.h"

namespace {

int g_answers = 0;

constexpr std::array<std::string_view, 8> kDocuments = {
    "app://localhost/index.html", "app://localhost", "APP://LocalHost/a?b#c", "http://127.0.0.1:8000/page.html",
    "app://other/",               "about:blank",     "app://localhost.evil/", "",
};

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

// Every module that the tables grant anything to, each taking its commands
// of an even-length name and leaving the others to the router.
shell::ModuleTable granted_modules(const shell::CommandAuthority& authority) {
  shell::ModuleTable table;
  for (const shell::GrantEntry& entry : authority.tables().grants) {
    std::string_view rest = entry.key.substr(entry.key.find(':') + 1);
    table.add(std::string(rest.substr(0, rest.find('|'))), [](std::string_view name, shell::CommandInvocation&& call) {
      if (name.size() % 2) return false;
      shell::resolve_command(call.reply, call.raw_arguments ? std::to_string(call.raw_arguments->size())
                                                            : call.arguments.dump());
      return true;
    });
  }
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const shell::CommandAuthority authority = lumivane::make_command_authority();
  static const shell::ModuleTable modules = granted_modules(authority);
  const shell::Router router{&authority, handler, &modules};

  std::string_view document = kDocuments[data[0] & 7];
  shell::Arrival arrival{"k", (data[0] & 8) ? "other" : "main", (data[0] & 8) ? "other" : "main"};
  shell::Uploads uploads;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (true) {
    std::size_t cut = rest.find('\0');
    std::string text;
    if (data[0] & 16) text = "k\n" + std::string(document) + "\n";
    text.append(rest.substr(0, cut));

    auto admitted = shell::admit_message(router, text, arrival, uploads);
    if (auto* call = std::get_if<shell::AdmittedCall>(&admitted)) {
      g_answers = 0;
      call->invocation.reply =
          shell::ReplyChannel(std::make_shared<int>(0), [](void*, shell::CommandAnswer) { ++g_answers; });
      shell::route_admitted(router, std::move(call->invocation));
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      if (g_answers != 1) std::abort();
    }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return 0;
}
