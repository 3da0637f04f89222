// One command call from a page, as the shell hands it to a command handler.
//
// Every call is answered exactly once: by resolve_command, or, when the
// invocation (and so its reply channel) is dropped unanswered, by the channel
// itself with an error. Answers may be produced on any thread; the channel
// hands them to the main thread, where WebKit is used.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  // A JSON object; empty when the page sent raw bytes instead.
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  // Set when the page sent its arguments as raw bytes rather than an object.
  std::optional<std::vector<std::uint8_t>> raw_arguments;
  ReplyChannel reply;
  CallingWebview webview;
  Origin origin = Origin::remote;
};

// The application's command handler. true: it took the call and answers it.
// false: not its command; it must leave the invocation untouched (not moved
// from) so the shell can answer "Command <name> not found" through it.
using CommandHandler = bool (*)(CommandInvocation&& invocation);

// Answers the call: a JSON text on success, an error text on failure.
void resolve_command(ReplyChannel& reply, Result<std::string> result);

// A value as the JSON text pages get: compact, members in record order, and
// invalid UTF-8 in its strings replaced by U+FFFD instead of thrown on.
std::string compact_json(const nlohmann::ordered_json& value);
// `text` as a JSON string literal, in the same form.
std::string json_string(std::string_view text);

// The shell's error texts for calls it answers itself.
std::string command_not_found(std::string_view command);
// A command argument that is missing, of the wrong type, or not in an object.
std::string argument_error(std::string_view command, std::string_view key, std::string_view fault);
// A command whose managed state is not registered.
std::string missing_state_error(std::string_view command, std::string_view field);
// What a call answers when its invocation is dropped without an answer.
inline constexpr std::string_view kDroppedAnswer = "the command ended without an answer";

// Reads the string argument `key`, or gives the argument error.
Result<std::string> string_argument(const CommandInvocation& invocation, std::string_view key);

}  // namespace shell
