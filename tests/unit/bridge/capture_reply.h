// A reply channel that records its answer, for tests without a page.
#pragma once

#include <glib.h>

#include <chrono>
#include <memory>
#include <optional>

#include "shell/bridge/invocation.h"

namespace test_support {

struct Captured {
  std::optional<shell::CommandAnswer> answer;
  int deliveries = 0;
  bool on_main_context = false;
};

inline shell::ReplyChannel capture_reply(std::shared_ptr<Captured>& captured) {
  captured = std::make_shared<Captured>();
  auto target = std::make_shared<std::weak_ptr<Captured>>(captured);
  return shell::ReplyChannel(target, [](void* t, shell::CommandAnswer answer) {
    auto c = static_cast<std::weak_ptr<Captured>*>(t)->lock();
    if (!c) return;
    c->answer = std::move(answer);
    c->deliveries++;
    c->on_main_context = g_main_context_is_owner(g_main_context_default());
  });
}

// Turns the default main context until the answer has arrived or time is up.
inline bool wait_for_answer(const Captured& captured, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!captured.answer && std::chrono::steady_clock::now() < deadline) {
    g_main_context_acquire(g_main_context_default());
    g_main_context_iteration(g_main_context_default(), FALSE);
    g_main_context_release(g_main_context_default());
    g_usleep(1000);
  }
  return captured.answer.has_value();
}

}  // namespace test_support
