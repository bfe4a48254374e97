#pragma once
// The rewarded offer that grants free pearls. The host shows it for the player and, when it was
// completed, posts "NOTICE_SHOWN_REWARD" (the shop turns its free-pearl button back on).

namespace RewardSupport {

class RewardWrapper {
public:
    static constexpr const char* kNoticeShownReward = "NOTICE_SHOWN_REWARD";
    static void showReward();
};

} // namespace RewardSupport
