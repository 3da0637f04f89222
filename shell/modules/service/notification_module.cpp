// "plugin:notification|...": desktop notifications through the freedesktop
// notification service on the session bus. The desktop asks no permission
// of its own, so permission is always granted. A notification without a
// title carries the application's name; each one names the application by
// its identifier (the "desktop-entry" hint).
#include <gio/gio.h>

#include <map>

#include "shell/base/gobject_ptr.h"
#include "shell/context/app_context.h"
#include "shell/modules/module_args.h"
#include "shell/modules/service/service_modules.h"

namespace shell {
namespace {

// The same text serves as the service name and as the interface name in every call and in the
// signal subscription.
constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";

struct ActiveNotification {
  // The id the notification service returned from Notify. It is used to replace or close the
  // notification and to match NotificationClosed.
  std::uint32_t server_id = 0;
  Json record;  // {id, title, body} as the page knows it
};

// Shared through shared_ptr by every command and by each Notify still waiting for its reply, so it
// outlives whichever of them finishes last.
struct NotificationState {
  std::string app_name;
  std::string identifier;
  GObjectPtr<GDBusConnection> bus;
  guint closed_subscription = 0;
  std::map<std::int64_t, ActiveNotification> active;  // by the page's id
  // The counter for notifications given without an id; it starts at 1.
  std::int64_t next_id = 1;
  Json channels = Json::array();

  ~NotificationState() {
    // The signal subscription holds a raw pointer to this state, so it must be removed before the
    // state goes away.
    if (bus && closed_subscription) g_dbus_connection_signal_unsubscribe(bus.get(), closed_subscription);
  }
};

void on_closed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer data) {
  auto* state = static_cast<NotificationState*>(data);
  guint32 id = 0, reason = 0;
  g_variant_get(parameters, "(uu)", &id, &reason);
  // The signal carries the service's id, while the map is keyed by the page's id, so every entry
  // is scanned. The close reason is read but not used.
  std::erase_if(state->active, [&](const auto& entry) { return entry.second.server_id == id; });
}

Result<GDBusConnection*> session_bus(NotificationState& state) {
  // Connects on the first send. After a failure, bus stays empty, so the next send tries again.
  if (!state.bus) {
    GUniquePtr<GError> error;
    auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out_ptr(error)));
    if (!bus) return Error{"notifications need the session bus: " + error_message(error, "no session bus")};
    state.bus = std::move(bus);
    // Subscribes only to NotificationClosed from the notification service, passing this state with
    // no destroy notifier. The destructor handles the cleanup.
    state.closed_subscription = g_dbus_connection_signal_subscribe(
        state.bus.get(), kBusName, kBusName, "NotificationClosed", kObjectPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_closed,
        &state, nullptr);
  }
  return state.bus.get();
}

struct PendingNotify {
  CommandInvocation call;
  // Keeps the state alive until the asynchronous reply arrives.
  std::shared_ptr<NotificationState> state;
  std::int64_t id;
  Json record;
};

void on_notified(GObject* source, GAsyncResult* result, gpointer data) {
  // take_back reclaims the PendingNotify from the raw user data, so it is freed when this handler
  // returns.
  std::unique_ptr<PendingNotify> pending = take_back<PendingNotify>(data);
  GUniquePtr<GError> error;
  GUniquePtr<GVariant> reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out_ptr(error)));
  if (!reply)
    return answer_error(pending->call, "the notification could not be shown: " + error_message(error, "no answer"));
  guint32 server_id = 0;
  g_variant_get(reply.get(), "(u)", &server_id);
  // Stored only once the service has accepted the notification. A repeated page id overwrites its
  // entry with the new server id.
  pending->state->active[pending->id] = {server_id, std::move(pending->record)};
  answer_json(pending->call, nullptr);
}

Result<Json> text_member(const CommandInvocation& call, const Json& options, const char* key) {
  auto it = options.find(key);
  // An absent or null member becomes JSON null, which send treats as "use the default". A present
  // non-string member is an argument error.
  if (it == options.end() || it->is_null()) return Json(nullptr);
  if (!it->is_string()) return Error{argument_error(call.command, key, "expected a string")};
  return *it;
}

// Sends one notification described by `options`; answers `call` when the
// service has taken it (for a batch, only the last one answers).
void send(std::shared_ptr<NotificationState> state, CommandInvocation* call, const CommandInvocation& context,
          const Json& options) {
  auto fail = [&](std::string text) {
    // Batch items other than the last have no call, so their errors are dropped silently.
    if (call) answer_error(*call, std::move(text));
  };
  if (!options.is_object()) return fail(argument_error(context.command, "options", "expected an object"));
  Result<Json> title = text_member(context, options, "title");
  Result<Json> body = text_member(context, options, "body");
  Result<Json> icon = text_member(context, options, "icon");
  for (auto* r : {&title, &body, &icon})
    if (!*r) return fail(r->error());
  // The counter advances even when the page supplies its own integer id. A non-integer id is
  // ignored, and the counter's value is used instead.
  std::int64_t id = state->next_id++;
  if (auto given = options.find("id"); given != options.end() && given->is_number_integer()) id = given->get<std::int64_t>();
  // Without a title, the summary is the application's name, and the body and icon are left empty.
  std::string summary = title.value().is_string() ? title.value().get<std::string>() : state->app_name;
  std::string text = body.value().is_string() ? body.value().get<std::string>() : "";
  std::string icon_name = icon.value().is_string() ? icon.value().get<std::string>() : "";

  Result<GDBusConnection*> bus = session_bus(*state);
  if (!bus) return fail(bus.error());
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(state->identifier.c_str()));
  guint32 replaces = 0;
  // Showing a page id that is still active passes its server id, so the service replaces that
  // notification instead of adding a second one. Zero asks for a new notification.
  if (auto old = state->active.find(id); old != state->active.end()) replaces = old->second.server_id;
  // The fields are, in order: application name, id to replace, icon, summary, body, actions,
  // hints, and an expiry of -1, which leaves the timeout to the server.
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", state->app_name.c_str(), replaces, icon_name.c_str(),
                                       summary.c_str(), text.c_str(), nullptr, &hints, -1);
  Json record = {{"id", id}, {"title", summary}, {"body", text}};
  auto pending = std::make_unique<PendingNotify>(
      PendingNotify{call ? std::move(*call) : CommandInvocation{}, state, id, std::move(record)});
  // The call is asynchronous: the reply, and any answer to the page, come later in on_notified.
  g_dbus_connection_call(bus.value(), kBusName, kObjectPath, kBusName, "Notify", parameters, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_notified, hand_over(std::move(pending)));
}

void close_ids(NotificationState& state, const std::vector<std::int64_t>& ids) {
  for (std::int64_t id : ids) {
    auto it = state.active.find(id);
    // Ids that are not active are skipped without an error.
    if (it == state.active.end()) continue;
    // The close request is sent without waiting for a reply. The entry is erased at once, so a
    // later NotificationClosed for it matches nothing.
    if (state.bus)
      g_dbus_connection_call(state.bus.get(), kBusName, kObjectPath, kBusName, "CloseNotification",
                             g_variant_new("(u)", it->second.server_id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                             nullptr, nullptr);
    state.active.erase(it);
  }
}

// The ids of a "notifications" list: numbers, or objects with a numeric id.
Result<std::vector<std::int64_t>> id_list(const CommandInvocation& call) {
  Result<const Json*> list = optional_member(call, "notifications");
  if (!list) return Error{list.error()};
  if (!list.value() || !list.value()->is_array())
    return Error{argument_error(call.command, "notifications", "expected a list")};
  std::vector<std::int64_t> ids;
  for (const Json& item : *list.value()) {
    // An object with an "id" member contributes that member; anything else must itself be an
    // integer. For example, [3, {"id": 5}] gives 3 and 5.
    const Json* id = item.is_object() && item.contains("id") ? &item["id"] : &item;
    if (!id->is_number_integer())
      return Error{argument_error(call.command, "notifications", "expected notification ids")};
    ids.push_back(id->get<std::int64_t>());
  }
  return ids;
}

void remove_channel(Json& channels, const std::string& id) {
  Json kept = Json::array();
  for (Json& channel : channels)
    if (!(channel.is_object() && channel.value("id", "") == id)) kept.push_back(std::move(channel));
  channels = std::move(kept);
}

}  // namespace

CommandMap notification_commands(App& app) {
  auto state = std::make_shared<NotificationState>();
  state->app_name = app_context(app).config.app_name;
  state->identifier = app_context(app).config.identifier;
  CommandMap commands;
  auto notify = [state](CommandInvocation& call) {
    Result<const Json*> options = optional_member(call, "options");
    if (!options) return answer_error(call, options.error());
    // Without options, an empty object is sent: a notification titled with the application's name
    // and an empty body.
    send(state, &call, call, options.value() ? *options.value() : Json::object());
  };
  commands["notify"] = notify;
  commands["show"] = notify;
  commands["batch"] = [state](CommandInvocation& call) {
    Result<const Json*> list = optional_member(call, "notifications");
    if (!list) return answer_error(call, list.error());
    if (!list.value() || !list.value()->is_array() || list.value()->empty())
      return answer_error(call, argument_error(call.command, "notifications", "expected a non-empty list"));
    const Json& items = *list.value();
    // Every item but the last is sent without a call, so only the last item's outcome reaches the
    // page.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) send(state, nullptr, call, items[i]);
    // Copied because send moves the call, and the call's arguments hold this list.
    Json last = items.back();
    send(state, &call, call, last);
  };
  commands["request_permission"] = [](CommandInvocation& call) { answer_json(call, "granted"); };
  commands["permission_state"] = [](CommandInvocation& call) { answer_json(call, "granted"); };
  commands["check_permissions"] = [](CommandInvocation& call) { answer_json(call, "granted"); };
  commands["is_permission_granted"] = [](CommandInvocation& call) { answer_json(call, true); };
  // Nothing is scheduled for later: every notification is shown at once.
  commands["get_pending"] = [](CommandInvocation& call) { answer_json(call, Json::array()); };
  commands["get_active"] = [state](CommandInvocation& call) {
    Json list = Json::array();
    // Listed in ascending page-id order, as the map is ordered.
    for (const auto& [id, entry] : state->active) list.push_back(entry.record);
    answer_json(call, list);
  };
  auto close = [state](CommandInvocation& call) {
    Result<std::vector<std::int64_t>> ids = id_list(call);
    if (!ids) return answer_error(call, ids.error());
    close_ids(*state, ids.value());
    answer_json(call, nullptr);
  };
  commands["cancel"] = close;
  commands["remove_active"] = close;
  // Action types and channels only shape how other systems present a
  // notification; here they are kept so pages can list what they made.
  commands["register_action_types"] = [](CommandInvocation& call) {
    Result<const Json*> types = optional_member(call, "types");
    if (!types) return answer_error(call, types.error());
    // Only checks that "types" is a list; nothing is stored.
    if (!types.value() || !types.value()->is_array())
      return answer_error(call, argument_error(call.command, "types", "expected a list"));
    answer_json(call, nullptr);
  };
  commands["create_channel"] = [state](CommandInvocation& call) {
    Result<std::string> id = string_argument(call, "id");
    if (!id) return answer_error(call, id.error());
    // Removing first makes creating a channel with an existing id replace that channel. The whole
    // argument object is stored as the channel.
    remove_channel(state->channels, id.value());
    state->channels.push_back(call.arguments);
    answer_json(call, nullptr);
  };
  commands["delete_channel"] = [state](CommandInvocation& call) {
    Result<std::string> id = string_argument(call, "id");
    if (!id) return answer_error(call, id.error());
    remove_channel(state->channels, id.value());
    answer_json(call, nullptr);
  };
  commands["list_channels"] = [state](CommandInvocation& call) { answer_json(call, state->channels); };
  // Listeners for notification actions: accepted and numbered; this module
  // sends no actions, so they are never called.
  auto next_listener = std::make_shared<std::uint32_t>(1);
  commands["register_listener"] = [next_listener](CommandInvocation& call) {
    Result<std::string> event = string_argument(call, "event");
    if (!event) return answer_error(call, event.error());
    // Numbers come from one counter shared by all events, starting at 1.
    answer_json(call, (*next_listener)++);
  };
  commands["remove_listener"] = [](CommandInvocation& call) {
    Result<std::string> event = string_argument(call, "event");
    if (!event) return answer_error(call, event.error());
    // Only checks that an event name is given; no listener is actually removed.
    answer_json(call, nullptr);
  };
  return commands;
}

}  // namespace shell
