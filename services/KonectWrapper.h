#pragma once
// The versus chat, opened by the host with the opponent's user id.

#include <string>

namespace KonectSupport {

class KonectWrapper {
public:
    static void openChat(const std::string& userId);
};

} // namespace KonectSupport
