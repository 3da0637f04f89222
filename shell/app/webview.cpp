// Web views: the shared web context (data folders, asset scheme), one user
// content manager per view, and the page scripts every top-level document
// gets at document start.
#include <string>

#include "shell/acl/scope_dirs.h"
#include "shell/app/app_internal.h"
#include "shell/app/shell_internals_script.h"

namespace shell {

namespace {

void add_top_frame_script(WebKitUserContentManager* manager, std::string_view source) {
  std::string text(source);  // WebKit wants a NUL-terminated copy
  WebKitUserScript* script = webkit_user_script_new(
      text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

void add_page_scripts(const AppContext& context, WebKitUserContentManager* manager) {
  // The shell's own start script defines shellInternals, which the bridge
  // scripts build on, so it goes first.
  add_top_frame_script(manager, shell_internals_script());
  if (context.config.freeze_object_prototype)
    add_top_frame_script(manager, "Object.freeze(Object.prototype)");
  if (context.config.global_bridge && context.global_api_scripts) {
    for (std::string_view script : *context.global_api_scripts) add_top_frame_script(manager, script);
  }
}

// The web context shared by every window of `app`, created on first use.
Result<WebKitWebContext*> ensure_web_context(App& app) {
  if (app.web_context) return app.web_context.get();
  // The engine's data and cache live in one folder under the application's
  // own folders, named by its identifier (so it never depends on what the
  // binary is called), where the file-system scope lets no page read them.
  Result<BaseDirs> base = user_base_dirs();
  if (!base) return Error{base.error()};
  const std::string folder = web_engine_dir(app_scope_dirs(app.context.config.identifier, base.value()));
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", folder.c_str(),
                   "base-cache-directory", folder.c_str(), nullptr)));
  app.web_context =
      GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  register_asset_protocol(app, app.web_context.get());
  return app.web_context.get();
}

}  // namespace

std::string resolve_window_url(std::string_view url) {
  // A web address keeps its scheme; anything else is a path in the asset store.
  GUniquePtr<gchar> scheme(g_uri_parse_scheme(std::string(url).c_str()));
  if (scheme) return std::string(url);
  std::string resolved(kAssetOrigin);
  if (!url.starts_with('/')) resolved.push_back('/');
  resolved.append(url);
  return resolved;
}

Result<WebKitWebView*> create_webview(App& app, Window& window, const WindowConfig& config) {
  Result<WebKitWebContext*> context = ensure_web_context(app);
  if (!context) return Error{context.error()};
  WebKitWebContext* web_context = context.value();
  window.content_manager =
      GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  add_page_scripts(app.context, window.content_manager.get());

  auto* webview = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                               "user-content-manager",
                                               window.content_manager.get(), nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(webview);
  if (config.devtools) webkit_settings_set_enable_developer_extras(settings, *config.devtools);
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  if (config.javascript_disabled) webkit_settings_set_enable_javascript(settings, FALSE);

  // The bridge registers its message handler here, before the first load.
  for (WebviewCreatedHook hook : app.webview_created_hooks)
    hook(app, window, webview, window.content_manager.get());
  return webview;
}

}  // namespace shell
