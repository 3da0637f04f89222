/*
 * Carries each command's answer back to the page that asked. A ReplyChannel holds a shared target
 * and a plain delivery function, and answers at most once; if it is moved over or destroyed while
 * unanswered, it answers with kDroppedAnswer. An answer produced while the default main context is
 * owned is delivered at once. Any other answer goes into a heap record that is attached as an idle
 * source, run by deliver_on_main and freed by free_pending.
 */
#include "shell/bridge/invocation.h"

#include <glib.h>

#include <atomic>

#include "shell/base/gobject_ptr.h"

namespace shell {
namespace {

// An answer on its way to the main thread.
struct PendingDelivery {
  PendingDelivery(std::shared_ptr<void> t, ReplyChannel::Deliver d, CommandAnswer a)
      : target(std::move(t)), deliver(d), answer(std::move(a)) {}
  std::shared_ptr<void> target;
  ReplyChannel::Deliver deliver;
  CommandAnswer answer;
  // GLib hands the record over with its own locking, which a race detector
  // built into our code cannot see; this makes the hand-over explicit.
  std::atomic<bool> published{false};
};

// Runs once (G_SOURCE_REMOVE). The acquire load pairs with the release store in answer, so the
// fields written on the producing thread are seen here. The answer is moved out, and free_pending
// frees the record afterwards.
gboolean deliver_on_main(gpointer data) {
  auto* pending = static_cast<PendingDelivery*>(data);
  (void)pending->published.load(std::memory_order_acquire);
  pending->deliver(pending->target.get(), std::move(pending->answer));
  return G_SOURCE_REMOVE;
}

// The source's destroy notify takes the record back from hand_over and frees it, together with its
// reference to the target.
void free_pending(gpointer data) {
  std::unique_ptr<PendingDelivery> owned = take_back<PendingDelivery>(data);
  (void)owned->published.load(std::memory_order_acquire);
}

}  // namespace

ReplyChannel::ReplyChannel(std::shared_ptr<void> target, Deliver deliver)
    : target_(std::move(target)), deliver_(deliver) {}

ReplyChannel::ReplyChannel(ReplyChannel&& other) noexcept
    : target_(std::move(other.target_)), deliver_(other.deliver_) {}

// The channel being overwritten is settled first, so replacing an unanswered channel still answers
// its page with kDroppedAnswer instead of losing the call.
ReplyChannel& ReplyChannel::operator=(ReplyChannel&& other) noexcept {
  if (this != &other) {
    if (target_) answer({false, std::string(kDroppedAnswer)});
    target_ = std::move(other.target_);
    deliver_ = other.deliver_;
  }
  return *this;
}

ReplyChannel::~ReplyChannel() {
  if (target_) answer({false, std::string(kDroppedAnswer)});
}

// Moving target_ out before delivering makes this once-only: answered() becomes true, and every
// later call, including the one from the destructor, stops at the guard.
void ReplyChannel::answer(CommandAnswer answer) {
  if (!target_) return;
  std::shared_ptr<void> target = std::move(target_);
  GMainContext* main = g_main_context_default();
  // The main thread holds the default context while its loop runs; anything
  // else (a worker, or the main thread between iterations) goes through an
  // idle source so WebKit is only ever touched from the loop.
  if (g_main_context_is_owner(main)) {
    deliver_(target.get(), std::move(answer));
    return;
  }
  auto pending = std::make_unique<PendingDelivery>(std::move(target), deliver_, std::move(answer));
  pending->published.store(true, std::memory_order_release);
  GUniquePtr<GSource> source(g_idle_source_new());
  // Raised from the idle priority to the default one, so the answer is dispatched alongside
  // ordinary events instead of waiting until the loop has nothing else to do.
  g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
  g_source_set_callback(source.get(), deliver_on_main, hand_over(std::move(pending)), free_pending);
  g_source_attach(source.get(), main);
}

void resolve_command(ReplyChannel& reply, Result<std::string> result) {
  if (result.ok())
    reply.answer({true, std::move(result).value()});
  else
    reply.answer({false, result.error()});
}

std::string compact_json(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string json_string(std::string_view text) { return compact_json(nlohmann::ordered_json(std::string(text))); }

std::string command_not_found(std::string_view command) {
  std::string text = "Command ";
  text.append(command);
  text.append(" not found");
  return text;
}

std::string argument_error(std::string_view command, std::string_view key, std::string_view fault) {
  std::string text = "invalid argument `";
  text.append(key);
  text.append("` of command `");
  text.append(command);
  text.append("`: ");
  text.append(fault);
  return text;
}

std::string missing_state_error(std::string_view command, std::string_view field) {
  std::string text = "state `";
  text.append(field);
  text.append("` of command `");
  text.append(command);
  text.append("` is not managed by the application");
  return text;
}

// The checks run in this order: raw bytes, non-object, missing key, wrong type. For example,
// arguments {"path":3} with key path give "invalid argument `path` of command `<name>`: expected a
// string, found number".
Result<std::string> string_argument(const CommandInvocation& invocation, std::string_view key) {
  const std::string& command = invocation.command;
  if (invocation.raw_arguments)
    return Error{argument_error(command, key, "the arguments are raw bytes, not a JSON object")};
  const auto& args = invocation.arguments;
  if (!args.is_object()) return Error{argument_error(command, key, "the arguments are not a JSON object")};
  auto it = args.find(key);
  if (it == args.end()) return Error{argument_error(command, key, "missing required key")};
  if (!it->is_string())
    return Error{argument_error(command, key, std::string("expected a string, found ") + it->type_name())};
  return it->get<std::string>();
}

}  // namespace shell
