#include "shell/bridge/bridge_plugin.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "shell/app/webview.h"
#include "shell/base/gobject_ptr.h"
#include "shell/bridge/admission.h"
#include "shell/bridge/relay_script.h"
#include "shell/context/app_context.h"
#include "shell/runtime/runtime.h"

namespace shell {
namespace {

class BridgePlugin;

// What the message handler of one web view needs to know.
struct ViewBinding {
  App* app;
  BridgePlugin* bridge;  // found once, not on every call; nullptr without the plugin
  std::string window_label;
  WebKitWebView* webview;  // owned by its window; the binding dies with its content manager
  Uploads uploads{};
};

// A page's pending reply, answered once on the main thread.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(GObjectPtr<JSCContext>::ref(context)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  // A reply dropped unanswered resolves to undefined; the channel never lets that happen.
  ~PendingReply() { webkit_script_message_reply_unref(reply_); }

  WebKitScriptMessageReply* reply() const { return reply_; }
  JSCContext* context() const { return context_.get(); }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

struct Listener {
  std::string event;
  WebKitWebView* webview;
  std::uint32_t callback_id;
  std::uint32_t id;
};

class BridgePlugin final : public Plugin {
 public:
  ~BridgePlugin() override {
    // From here on no answer can reach a page: tasks not yet run are
    // cancelled, and those running are waited for.
    shutdown_async_runtime();
  }
  std::string_view name() const override { return kBridgePluginName; }
  Status start(App& app, const nlohmann::ordered_json*) override;

  ModuleTable modules;
  std::vector<Listener> listeners;
  std::uint32_t next_listener = 1;

  void forget_listeners_of(WebKitWebView* webview) {
    std::erase_if(listeners, [&](const Listener& l) { return l.webview == webview; });
  }
};

BridgePlugin* bridge_of(App& app) { return static_cast<BridgePlugin*>(find_plugin(app, kBridgePluginName)); }

void reply_text(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
  GObjectPtr<JSCValue> value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(context, text.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

void deliver_answer(void* target, CommandAnswer answer) {
  auto* pending = static_cast<PendingReply*>(target);
  reply_text(pending->reply(), pending->context(),
             answer.ok ? success_envelope(answer.payload) : failure_envelope(answer.payload));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* binding = static_cast<ViewBinding*>(data);
  JSCContext* context = jsc_value_get_context(value);
  if (!jsc_value_is_string(value)) {
    reply_text(reply, context, failure_envelope(message_refusal("not a text")));
    return TRUE;
  }
  GUniquePtr<gchar> text(jsc_value_to_string(value));
  Router router{&app_context(*binding->app).authority, command_handler(*binding->app),
                binding->bridge ? &binding->bridge->modules : nullptr};
  // Judged by the document that sent it, as its relay told: the web view's
  // address may already be a navigation's target.
  Arrival arrival{invoke_key(*binding->app), binding->window_label, binding->window_label};
  auto admitted = admit_message(router, text.get(), arrival, binding->uploads);
  text.reset();
  if (auto* immediate = std::get_if<ImmediateReply>(&admitted)) {
    reply_text(reply, context, *immediate);
    return TRUE;
  }
  AdmittedCall& call = std::get<AdmittedCall>(admitted);
  call.invocation.reply = ReplyChannel(std::make_shared<PendingReply>(reply, context), deliver_answer);
  call.invocation.webview = CallingWebview{binding->app, binding->window_label, binding->window_label};
  route_admitted(router, std::move(call.invocation));
  return TRUE;
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data) {
  // Callbacks live in the document that registered them.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<BridgePlugin*>(data)->forget_listeners_of(webview);
}

void on_webview_destroyed(GtkWidget* widget, gpointer data) {
  static_cast<BridgePlugin*>(data)->forget_listeners_of(WEBKIT_WEB_VIEW(widget));
}

void on_webview_created(App& app, Window& window, WebKitWebView* webview, WebKitUserContentManager* manager) {
  BridgePlugin* bridge = bridge_of(app);
  std::string world(kBridgeWorld);
  std::string handler(kBridgeHandler);
  auto binding = std::make_unique<ViewBinding>(ViewBinding{&app, bridge, window_label(window), webview, {}});
  std::string detailed = "script-message-with-reply-received::" + handler;
  g_signal_connect_data(manager, detailed.c_str(), G_CALLBACK(on_message), hand_over(std::move(binding)),
                        free_handed_closure<ViewBinding>, GConnectFlags{});
  // Only the isolated world gets window.webkit: the page and its iframes never do.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, handler.c_str(), world.c_str());

  // Top frame only, every document, no allow-list: a page from elsewhere also
  // reaches the shell, which then judges its origin itself.
  std::string relay = relay_script(invoke_key(app));
  WebKitUserScript* script =
      webkit_user_script_new_for_world(relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);

  if (bridge) {
    g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), bridge);
    g_signal_connect(webview, "destroy", G_CALLBACK(on_webview_destroyed), bridge);
  }
}

void emit_to_pages(App& app, std::string_view event, const nlohmann::ordered_json& payload) {
  BridgePlugin* bridge = bridge_of(app);
  if (!bridge) return;
  // Made at the first listener and shared by the rest: only the id differs.
  nlohmann::ordered_json data;
  for (const Listener& listener : bridge->listeners) {
    if (listener.event != event) continue;
    if (data.is_null()) data = {{"event", listener.event}, {"id", 0}, {"payload", payload}};
    data["id"] = listener.id;
    std::string script = "window.shellInternals&&window.shellInternals.runCallback(" +
                         std::to_string(listener.callback_id) + "," + compact_json(data) + ")";
    // Fire and forget, in the page's world, where the callback lives.
    webkit_web_view_evaluate_javascript(listener.webview, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

Status BridgePlugin::start(App& app, const nlohmann::ordered_json*) {
  add_webview_created_hook(app, on_webview_created);
  set_event_emitter(app, emit_to_pages);
  return ok_status();
}

}  // namespace

std::unique_ptr<Plugin> make_bridge_plugin() { return std::make_unique<BridgePlugin>(); }

ModuleTable* bridge_modules(App& app) {
  BridgePlugin* bridge = bridge_of(app);
  return bridge ? &bridge->modules : nullptr;
}

std::uint32_t listen_event(App& app, WebKitWebView* webview, std::string event, std::uint32_t callback_id) {
  BridgePlugin* bridge = bridge_of(app);
  if (!bridge) return 0;
  std::uint32_t id = bridge->next_listener++;
  bridge->listeners.push_back({std::move(event), webview, callback_id, id});
  return id;
}

bool unlisten_event(App& app, std::string_view event, std::uint32_t listener_id) {
  BridgePlugin* bridge = bridge_of(app);
  if (!bridge) return false;
  return std::erase_if(bridge->listeners,
                       [&](const Listener& l) { return l.id == listener_id && l.event == event; }) > 0;
}

}  // namespace shell
