// Monitors and window geometry as the window module answers them: physical
// pixels (logical × scale factor), {x, y} positions and {width, height} sizes.
#pragma once

#include <gdk/gdk.h>

#include <nlohmann/json.hpp>

namespace shell {

nlohmann::ordered_json position_json(double x, double y);
nlohmann::ordered_json size_json(double width, double height);
// {name, size, position, workArea: {position, size}, scaleFactor}; null for nullptr.
nlohmann::ordered_json monitor_json(GdkMonitor* monitor);

}  // namespace shell
