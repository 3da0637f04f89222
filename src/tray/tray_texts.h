// The tray's fixed texts and ids: the product's constants, used once each.
#pragma once

#include <string_view>

namespace lumivane::tray_texts {

inline constexpr std::string_view kProductName = "Lumivane";
inline constexpr std::string_view kStartedLine = "🚀 Lumivane Desktop iniciado";
inline constexpr std::string_view kHiddenLine = "[Tray] Ventana oculta, Lumivane sigue en el tray";

inline constexpr std::string_view kTrayId = "main-tray";
// Must equal "main", the window name that find_main_window looks for; otherwise the tray finds no
// window.
inline constexpr std::string_view kMainWindowLabel = "main";

// handle_tray_menu_event reacts only to the exact ids "show", "hide" and "quit", so these three
// ids must keep exactly that text; the Spanish labels next to them can change freely.
inline constexpr std::string_view kShowId = "show";
inline constexpr std::string_view kShowText = "Mostrar Lumivane";
inline constexpr std::string_view kHideId = "hide";
inline constexpr std::string_view kHideText = "Ocultar ventana";
inline constexpr std::string_view kQuitId = "quit";
inline constexpr std::string_view kQuitText = "Salir completamente";

}  // namespace lumivane::tray_texts
