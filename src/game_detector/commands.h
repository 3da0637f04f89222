// The four native commands that run as tasks of the async run time:
// get_current_game, start_game_detector, stop_game_detector, get_app_icon.
// Each takes its whole invocation, decodes its own arguments and answers once
// through the invocation's reply channel.
#pragma once

#include <optional>
#include <string>

#include "shell/bridge/invocation.h"
#include "shell/runtime/runtime.h"
#include "src/game_detector/state.h"

namespace lumivane {

void get_current_game(shell::CommandInvocation&& invocation);
void start_game_detector(shell::CommandInvocation&& invocation);
void stop_game_detector(shell::CommandInvocation&& invocation);
// Moves the icon work to the blocking pool of `runtime`.
void get_app_icon(shell::Runtime& runtime, shell::CommandInvocation&& invocation);

// The bodies once the managed state is in hand (what the commands above run).
void answer_current_game(shell::ReplyChannel& reply, GameDetectorState& state);
void answer_start_game_detector(shell::ReplyChannel& reply, shell::App* app, SharedGameDetectorState state);
void answer_stop_game_detector(shell::ReplyChannel& reply, GameDetectorState& state);

// The current game as its JSON answer: the four members in record order, or null.
std::string current_game_json(const std::optional<DetectedGame>& game);

// Icon extraction for an executable. This build has no icon source for a path,
// so it never opens the path and yields no icon.
std::optional<std::string> extract_app_icon(std::string path);

}  // namespace lumivane
