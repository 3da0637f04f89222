// "plugin:dialog|...": message dialogs and file choosers, modal on the
// calling window. Each call is answered when the user closes its dialog.
#include <gtk/gtk.h>

#include "shell/app/webview.h"
#include "shell/base/gobject_ptr.h"
#include "shell/modules/module_args.h"
#include "shell/modules/service/service_modules.h"

namespace shell {
namespace {

// Looks up the window by the calling webview's label. When no window has that label, the result is
// null and the dialog is then created without a parent.
GtkWindow* parent_of(App& app, const CommandInvocation& call) {
  Window* window = get_window(app, call.webview.window_label);
  return window ? window_gtk(*window) : nullptr;
}

// A call waiting for its dialog. It lives as long as the dialog's response
// handler: a dialog that goes without a response (its window destroyed)
// drops the call, whose reply channel then answers that it ended unanswered.
struct PendingDialog {
  // Moved in from the command, so the reply can be sent from the response handler after the
  // command function has returned.
  CommandInvocation call;
};

template <typename Handler>
void on_response(gpointer dialog, Handler handler, std::unique_ptr<PendingDialog> pending) {
  g_signal_connect_data(dialog, "response", G_CALLBACK(handler), hand_over(std::move(pending)),
                        free_handed_closure<PendingDialog>, GConnectFlags{});
}

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  // Only an OK or Yes response counts as true. Cancel, No, and closing the dialog (for example
  // with Escape) all answer false.
  answer_json(pending->call, response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES);
  // Destroying the dialog ends the response connection, whose notifier then frees the
  // PendingDialog this handler was given.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void message(App& app, CommandInvocation& call) {
  // Only "message" is required. Any optional field that is present with the wrong type rejects the
  // call before a dialog exists.
  Result<std::string> text = string_argument(call, "message");
  if (!text) return answer_error(call, text.error());
  Result<std::optional<std::string>> title = optional_string(call, "title");
  Result<std::optional<std::string>> kind = optional_string(call, "kind");
  Result<std::optional<std::string>> buttons = optional_string(call, "buttons");
  Result<std::optional<std::string>> ok_label = optional_string(call, "okLabel");
  Result<std::optional<std::string>> cancel_label = optional_string(call, "cancelLabel");
  // Goes through pointers so that one loop can test every Result and answer with the first error
  // in this order.
  for (auto* r : {&title, &kind, &buttons, &ok_label, &cancel_label})
    if (!*r) return answer_error(call, r->error());

  GtkMessageType type = GTK_MESSAGE_INFO;
  // An absent kind means "info". Any other text outside the three names is an argument error
  // rather than a fallback.
  std::string kind_text = kind.value().value_or("info");
  if (kind_text == "warning")
    type = GTK_MESSAGE_WARNING;
  else if (kind_text == "error")
    type = GTK_MESSAGE_ERROR;
  else if (kind_text != "info")
    return answer_error(call, argument_error(call.command, "kind", "expected \"info\", \"warning\" or \"error\""));
  // An absent buttons value means "Ok", a single accept button. Any other unknown set is rejected.
  std::string set = buttons.value().value_or("Ok");
  if (set != "Ok" && set != "OkCancel" && set != "YesNo")
    return answer_error(call, argument_error(call.command, "buttons", "expected \"Ok\", \"OkCancel\" or \"YesNo\""));

  GtkWindow* parent = parent_of(app, call);
  // GTK_BUTTONS_NONE because the buttons are added below with custom labels. Passing the text
  // through "%s" keeps any '%' in the message from being read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
                                             GTK_BUTTONS_NONE, "%s", text.value().c_str());
  bool yes_no = set == "YesNo";
  // The cancel button is added before the accept button, so it comes first in the row. For "YesNo"
  // with no labels given, this yields "_No" (NO) and "_Yes" (YES); the underscore marks the
  // mnemonic letter.
  if (set != "Ok")
    gtk_dialog_add_button(GTK_DIALOG(dialog), cancel_label.value().value_or(yes_no ? "_No" : "_Cancel").c_str(),
                          yes_no ? GTK_RESPONSE_NO : GTK_RESPONSE_CANCEL);
  gint accept = yes_no ? GTK_RESPONSE_YES : GTK_RESPONSE_OK;
  gtk_dialog_add_button(GTK_DIALOG(dialog), ok_label.value().value_or(yes_no ? "_Yes" : "_OK").c_str(), accept);
  // Enter activates the accept button.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), accept);
  // Without a title of its own the dialog is named after its window.
  std::string window_title = parent && gtk_window_get_title(parent) ? gtk_window_get_title(parent) : "";
  gtk_window_set_title(GTK_WINDOW(dialog), title.value().value_or(window_title).c_str());
  // call is moved out here, so nothing below may use it. The command returns unanswered, and the
  // reply comes from on_message_response.
  on_response(dialog, on_message_response, std::make_unique<PendingDialog>(PendingDialog{std::move(call)}));
  gtk_widget_show_all(dialog);
}

// File chooser answers: a path, a list of paths (multiple), or null.
void on_chooser_response(GtkNativeDialog* chooser, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  // Stays null for cancel or for closing the chooser.
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    // The list and each name in it are newly allocated. Each name is wrapped so it is freed after
    // being copied into the JSON, which is why only the list cells are freed afterwards.
    GSList* names = gtk_file_chooser_get_filenames(files);
    Json list = Json::array();
    for (GSList* item = names; item; item = item->next) {
      GUniquePtr<gchar> name(static_cast<gchar*>(item->data));
      list.push_back(name.get());
    }
    g_slist_free(names);
    // With multiple selection the answer is always a list, even of one path, for example ["/a",
    // "/b"]. Otherwise it is the first path, "/a", or null if nothing came back.
    if (gtk_file_chooser_get_select_multiple(files))
      answer = list;
    else if (!list.empty())
      answer = list.front();
  }
  answer_json(pending->call, answer);
  // Released after the signal's emission, which still uses the chooser.
  // The idle source owns the reference from here and drops it when done.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, chooser,
                  g_object_unref);
}

Status add_filters(const CommandInvocation& call, GtkFileChooser* chooser, const Json* options) {
  auto filters = options ? options->find("filters") : Json::const_iterator{};
  // No options, no "filters" key, or a null value all mean no filters at all.
  if (!options || filters == options->end() || filters->is_null()) return ok_status();
  if (!filters->is_array()) return Error{argument_error(call.command, "filters", "expected a list")};
  for (const Json& entry : *filters) {
    auto name = entry.is_object() ? entry.find("name") : Json::const_iterator{};
    auto extensions = entry.is_object() ? entry.find("extensions") : Json::const_iterator{};
    if (!entry.is_object() || name == entry.end() || !name->is_string() || extensions == entry.end() ||
        !extensions->is_array())
      return Error{argument_error(call.command, "filters", "each filter needs a text name and a list of extensions")};
    // ref_sink takes over the new filter's floating reference, so this pointer owns it. The filter
    // is released when the loop iteration ends.
    auto filter = GObjectPtr<GtkFileFilter>::ref_sink(gtk_file_filter_new());
    gtk_file_filter_set_name(filter.get(), name->get<std::string>().c_str());
    for (const Json& ext : *extensions) {
      // Returning here leaves earlier filters on the chooser, but the caller then answers with the
      // error and drops the chooser.
      if (!ext.is_string()) return Error{argument_error(call.command, "filters", "extensions must be texts")};
      // Extensions are given without the dot: "png" becomes the pattern "*.png".
      gtk_file_filter_add_pattern(filter.get(), ("*." + ext.get<std::string>()).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter.get());  // the chooser takes its own reference
  }
  return ok_status();
}

void file_chooser(App& app, CommandInvocation& call, bool save) {
  Result<const Json*> options = optional_object(call, "options");
  if (!options) return answer_error(call, options.error());
  const Json* opts = options.value();
  Result<std::optional<std::string>> title = optional_string_in(call, opts, "title");
  Result<std::optional<std::string>> default_path = optional_string_in(call, opts, "defaultPath");
  Result<std::optional<bool>> multiple = optional_bool_in(call, opts, "multiple");
  Result<std::optional<bool>> directory = optional_bool_in(call, opts, "directory");
  if (!title) return answer_error(call, title.error());
  if (!default_path) return answer_error(call, default_path.error());
  if (!multiple) return answer_error(call, multiple.error());
  // Each field is checked in this order, and the first one that fails is the one answered.
  if (!directory) return answer_error(call, directory.error());

  // Saving ignores "directory". Only an open dialog becomes a folder picker, when directory is
  // true.
  GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : directory.value().value_or(false) ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  // adopt rather than ref_sink, since a native chooser comes back as a full reference. A null
  // title leaves the title to GTK, and the null button labels keep GTK's own.
  auto chooser = GObjectPtr<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
      title.value() ? title.value()->c_str() : nullptr, parent_of(app, call), action, nullptr, nullptr));
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
  // Multiple selection applies to open dialogs only; a save dialog always yields a single path.
  if (!save) gtk_file_chooser_set_select_multiple(files, multiple.value().value_or(false));
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
  // Filters are added only after every option has parsed. An error here returns while call is
  // still intact, and the chooser is freed with this pointer.
  if (Status filters = add_filters(call, files, opts); !filters) return answer_error(call, filters.error());
  // An existing folder becomes the starting folder. For saving, a file path is split:
  // "/home/u/report.pdf" opens in "/home/u" with the name "report.pdf". A relative "report.pdf"
  // gives dirname ".", so only the name is set. For opening, the file is preselected.
  if (const std::optional<std::string>& path = default_path.value()) {
    if (g_file_test(path->c_str(), G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(files, path->c_str());
    } else if (save) {
      GUniquePtr<gchar> dir(g_path_get_dirname(path->c_str()));
      GUniquePtr<gchar> base(g_path_get_basename(path->c_str()));
      if (g_path_is_absolute(path->c_str())) gtk_file_chooser_set_current_folder(files, dir.get());
      gtk_file_chooser_set_current_name(files, base.get());
    } else {
      gtk_file_chooser_set_filename(files, path->c_str());
    }
  }
  // call is moved here; every earlier error answer must come before this line.
  on_response(chooser.get(), on_chooser_response, std::make_unique<PendingDialog>(PendingDialog{std::move(call)}));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser.get()));
  // Our reference goes with the response (on_chooser_response), which keeps
  // the chooser alive while it is shown.
  chooser.release();
}

}  // namespace

CommandMap dialog_commands(App& app) {
  CommandMap commands;
  // The lambdas capture app by reference, so app must outlive the returned map. "open" and "save"
  // differ only in the save flag.
  commands["message"] = [&app](CommandInvocation& call) { message(app, call); };
  commands["open"] = [&app](CommandInvocation& call) { file_chooser(app, call, false); };
  commands["save"] = [&app](CommandInvocation& call) { file_chooser(app, call, true); };
  return commands;
}

}  // namespace shell
