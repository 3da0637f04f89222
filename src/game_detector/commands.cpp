/*
 * Implements the task-run commands around the shared GameDetectorState. Each public command looks
 * the state up in the application's managed state and answers with a missing-state error when it
 * is absent. Otherwise it calls the matching answer_ body, which reads or changes the fields under
 * the state's lock and resolves the reply with JSON. get_app_icon instead reads its exePath
 * argument, moves extraction onto the run time's blocking pool and answers from the completion
 * callback.
 */
#include "src/game_detector/commands.h"

#include <nlohmann/json.hpp>

#include "shell/app/app.h"
#include "src/game_detector/detector.h"

namespace lumivane {
namespace {

// The field name that the missing-state error reports.
constexpr std::string_view kStateField = "state";

SharedGameDetectorState managed_state(const shell::CommandInvocation& invocation) {
  // An invocation without an app handle is treated like unregistered state: the callers see null
  // and answer with the missing-state error.
  if (!invocation.webview.app) return nullptr;
  return shell::get_managed_state<GameDetectorState>(*invocation.webview.app);
}

void answer_json(shell::ReplyChannel& reply, std::string json) { shell::resolve_command(reply, std::move(json)); }

void answer_missing_state(shell::CommandInvocation& invocation) {
  shell::resolve_command(invocation.reply,
                         shell::Error{shell::missing_state_error(invocation.command, kStateField)});
}

}  // namespace

std::string current_game_json(const std::optional<DetectedGame>& game) {
  // No game answers JSON null. Otherwise the answer is
  // {"exe_name":…,"exe_path":…,"window_title":…,"detected_at":N}.
  if (!game) return "null";
  nlohmann::ordered_json object;
  object["exe_name"] = game->exe_name;
  object["exe_path"] = game->exe_path;
  object["window_title"] = game->window_title;
  object["detected_at"] = game->detected_at;
  return shell::compact_json(object);
}

void answer_current_game(shell::ReplyChannel& reply, GameDetectorState& state) {
  // Copied under one hold of the lock, written after it is released.
  std::optional<DetectedGame> game =
      state.with_lock([](GameDetectorState::Fields& fields) { return fields.current_game; });
  answer_json(reply, current_game_json(game));
}

void answer_start_game_detector(shell::ReplyChannel& reply, shell::App* app, SharedGameDetectorState state) {
  // start_detector does nothing when the running flag is already set, so a repeated start still
  // answers true.
  start_detector(app, std::move(state));
  answer_json(reply, "true");
}

void answer_stop_game_detector(shell::ReplyChannel& reply, GameDetectorState& state) {
  // Clearing the flag only asks the detector to stop. Its thread sees the flag at its next check,
  // up to one period later, and ends then, while this reply goes out at once.
  state.with_lock([](GameDetectorState::Fields& fields) { fields.running = false; });
  answer_json(reply, "null");
}

void get_current_game(shell::CommandInvocation&& invocation) {
  SharedGameDetectorState state = managed_state(invocation);
  if (!state) return answer_missing_state(invocation);
  answer_current_game(invocation.reply, *state);
}

void start_game_detector(shell::CommandInvocation&& invocation) {
  SharedGameDetectorState state = managed_state(invocation);
  if (!state) return answer_missing_state(invocation);
  answer_start_game_detector(invocation.reply, invocation.webview.app, std::move(state));
}

void stop_game_detector(shell::CommandInvocation&& invocation) {
  SharedGameDetectorState state = managed_state(invocation);
  if (!state) return answer_missing_state(invocation);
  answer_stop_game_detector(invocation.reply, *state);
}

std::optional<std::string> extract_app_icon(std::string path) {
  std::string released = std::move(path);
  return std::nullopt;
}

void get_app_icon(shell::Runtime& runtime, shell::CommandInvocation&& invocation) {
  shell::Result<std::string> path = shell::string_argument(invocation, "exePath");
  if (!path) return shell::resolve_command(invocation.reply, shell::Error{path.error()});
  // The reply is moved into a shared_ptr, so the completion callback owns the channel without
  // needing to be move-only.
  auto reply = std::make_shared<shell::ReplyChannel>(std::move(invocation.reply));
  shell::run_blocking<std::optional<std::string>>(
      runtime, [path = std::move(path).value()]() mutable { return extract_app_icon(std::move(path)); },
      [reply](shell::Result<std::optional<std::string>> icon) {
        // A failure of the blocking job is answered as an error, and a missing icon is answered
        // with null.
        if (!icon) return shell::resolve_command(*reply, shell::Error{icon.error()});
        if (!icon.value()) return answer_json(*reply, "null");
        // dump() encodes the icon text as a JSON string, with quotes and escapes.
        answer_json(*reply, nlohmann::ordered_json(*icon.value()).dump());
      });
}

}  // namespace lumivane
