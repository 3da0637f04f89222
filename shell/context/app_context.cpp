#include "shell/context/app_context.h"

#include "shell/assets/asset_provider.h"

namespace shell {

// Out of line so that users of the record need not see the asset provider.
AppContext::AppContext() = default;
AppContext::~AppContext() = default;
AppContext::AppContext(AppContext&&) noexcept = default;
AppContext& AppContext::operator=(AppContext&&) noexcept = default;

}  // namespace shell
