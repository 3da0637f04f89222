// "plugin:clipboard-manager|write_text": the desktop clipboard (the X11
// CLIPBOARD selection). The optional label names the text for systems that
// show one; X11 has no such thing, so it is checked and otherwise unused.
#include <gtk/gtk.h>

#include "shell/modules/module_args.h"
#include "shell/modules/service/service_modules.h"

namespace shell {

CommandMap clipboard_commands(App&) {
  CommandMap commands;
  commands["write_text"] = [](CommandInvocation& call) {
    Result<std::string> text = string_argument(call, "text");
    if (!text) return answer_error(call, text.error());
    Result<std::optional<std::string>> label = optional_string(call, "label");
    if (!label) return answer_error(call, label.error());
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, text.value().data(), static_cast<gint>(text.value().size()));
    // Hand the text to a clipboard manager, where one runs, so it outlives us.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    answer_json(call, nullptr);
  };
  return commands;
}

}  // namespace shell
