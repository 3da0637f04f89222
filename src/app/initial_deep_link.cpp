/*
 * Defines the process-wide deep-link slot and the function that locks it.
 */
#include "src/app/initial_deep_link.h"

namespace lumivane {

constinit InitialDeepLink INITIAL_DEEP_LINK;

HeldInitialDeepLink lock_initial_deep_link() { return HeldInitialDeepLink(INITIAL_DEEP_LINK); }

}  // namespace lumivane
