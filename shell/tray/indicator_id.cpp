/*
 * Tracks claimed ids in one process-wide set, keyed by their object-path spelling; each claim
 * erases its key when destroyed, which frees the id.
 */
#include "shell/tray/indicator_id.h"

#include <set>

namespace shell {
namespace {

std::set<std::string, std::less<>>& claimed() {
  static std::set<std::string, std::less<>> ids;
  return ids;
}

// Example: "my-tray" and "my_tray" both become "my_tray", so whichever is claimed second is
// refused.
std::string path_spelling(std::string_view id) {
  std::string key(id);
  for (char& c : key)
    if (c == '-') c = '_';
  return key;
}

}  // namespace

IndicatorIdClaim::~IndicatorIdClaim() {
  if (!key_.empty()) claimed().erase(key_);
}

Result<IndicatorIdClaim> claim_indicator_id(std::string_view id) {
  std::string key = path_spelling(id);
  if (key.empty()) return Error{"tray icon id is empty"};
  if (!claimed().insert(key).second)
    return Error{"a tray icon with id \"" + std::string(id) + "\" (or one spelt with \"_\" for \"-\") already exists"};
  return IndicatorIdClaim(std::move(key));
}

}  // namespace shell
