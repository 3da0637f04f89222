/*
 * Turns GDK monitor data into the JSON the window module answers, multiplying each logical
 * coordinate by the monitor's integer scale factor and rounding with std::lround. The ordered_json
 * objects keep their keys in insertion order.
 */
#include "shell/modules/core/monitor_json.h"

#include <cmath>

namespace shell {

nlohmann::ordered_json position_json(double x, double y) {
  return {{"x", std::lround(x)}, {"y", std::lround(y)}};
}

nlohmann::ordered_json size_json(double width, double height) {
  return {{"width", std::lround(width)}, {"height", std::lround(height)}};
}

nlohmann::ordered_json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  // The scale is an integer, so a monitor at scale 2 with geometry 1280×720 at (1280, 0) reports
  // size 2560×1440 and position (2560, 0). The work area is scaled the same way.
  int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry{};
  GdkRectangle work{};
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const char* model = gdk_monitor_get_model(monitor);
  nlohmann::ordered_json out;
  out["name"] = model ? nlohmann::ordered_json(model) : nlohmann::ordered_json(nullptr);
  out["size"] = size_json(geometry.width * scale, geometry.height * scale);
  out["position"] = position_json(geometry.x * scale, geometry.y * scale);
  out["workArea"] = {{"position", position_json(work.x * scale, work.y * scale)},
                     {"size", size_json(work.width * scale, work.height * scale)}};
  out["scaleFactor"] = static_cast<double>(scale);
  return out;
}

}  // namespace shell
