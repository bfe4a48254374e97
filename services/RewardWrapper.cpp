/*
 * Asks the host for the rewarded offer, passing the player's uid as text.
 */
#include "services/RewardWrapper.h"

#include "host/Callbacks.h"
#include "host/HostBridge.h"
#include "model/UserModel.h"

#include <string>

namespace RewardSupport {

// Compares the characters at compile time, so the two notice names cannot drift apart.
static_assert(std::string_view(RewardWrapper::kNoticeShownReward) == host::kNoticeShownReward);

void RewardWrapper::showReward() {
    host::bridge().showReward(std::to_string(UserModel::getInstance()->getUid()), "");
}

} // namespace RewardSupport
