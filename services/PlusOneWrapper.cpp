/*
 * Passes the button's visibility on to the host bridge, keeping no state.
 */
#include "services/PlusOneWrapper.h"

#include "host/HostBridge.h"

namespace PlusOneSupport {

void PlusOneWrapper::setButtonVisible(bool visible) {
    host::bridge().setPlusButtonVisible(visible);
}

} // namespace PlusOneSupport
