#include "shell/bridge/origin.h"

#include "shell/assets/serve.h"

namespace shell {

// The same judgement as the asset scheme's: a page is local exactly when the
// shell itself served it.
Origin origin_of(std::string_view uri) { return asset_request_path(uri) ? Origin::local : Origin::remote; }

}  // namespace shell
