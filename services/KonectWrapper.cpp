/*
 * Hands the chat request straight to the host bridge, keeping no state.
 */
#include "services/KonectWrapper.h"

#include "host/HostBridge.h"

namespace KonectSupport {

void KonectWrapper::openChat(const std::string& userId) {
    host::bridge().openChat(userId);
}

} // namespace KonectSupport
