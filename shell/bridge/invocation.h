// One command call from a page, as the shell hands it to a command handler.
//
// Every call is answered exactly once: by resolve_command, or, when the
// invocation (and so its reply channel) is dropped unanswered, by the channel
// itself with an error. Answers may be produced on any thread; the channel
// hands them to the main thread, where WebKit is used.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/acl/command_authority.h"
#include "shell/base/result.h"

namespace shell {

class App;

// The outcome of a call as it travels back to the page: on success a JSON
// text (compact, members in record order), on failure an error text that the
// page's promise rejects with.
struct CommandAnswer {
  bool ok = false;
  std::string payload;  // JSON text when ok, plain error text otherwise
};

class ReplyChannel {
 public:
  // `deliver` runs once, on the main thread, with the answer.
  using Deliver = void (*)(void* target, CommandAnswer answer);

  ReplyChannel() = default;
  ReplyChannel(std::shared_ptr<void> target, Deliver deliver);
  ReplyChannel(ReplyChannel&&) noexcept;
  ReplyChannel& operator=(ReplyChannel&&) noexcept;
  ReplyChannel(const ReplyChannel&) = delete;
  ReplyChannel& operator=(const ReplyChannel&) = delete;
  // Answers "the command was dropped without an answer" if nothing answered.
  ~ReplyChannel();

  [[nodiscard]] bool answered() const { return !target_; }
  // Answers once; later calls do nothing. Safe from any thread.
  void answer(CommandAnswer answer);

 private:
  std::shared_ptr<void> target_;
  Deliver deliver_ = nullptr;
};

// The web view a call came from, and the application it belongs to.
struct CallingWebview {
  App* app = nullptr;
  std::string window_label;
  std::string webview_label;
};

struct CommandInvocation {
  std::string command;
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  ReplyChannel reply;
  CallingWebview webview;
  Origin origin = Origin::remote;
};

// Answers the call: a JSON text on success, an error text on failure.
void resolve_command(ReplyChannel& reply, Result<std::string> result);

}  // namespace shell
