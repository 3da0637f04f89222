// Turns the configuration's window records into C++ statements that set the
// members of a shell::WindowConfig. Every key the record type knows is
// accepted with its own value kind; an unknown key or a value of the wrong
// kind is an input error.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace context_generator {

// Statements assigning `target`'s members (for example "window") from the
// keys of `window`, a JSON object. Keys not given keep their defaults.
std::string emit_window_config(const nlohmann::ordered_json& window, const std::string& target);

// The number of keys a window record knows.
std::size_t window_key_count();

}  // namespace context_generator
