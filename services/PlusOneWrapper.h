#pragma once
// The social "+1" button the host lays over the title screen.

namespace PlusOneSupport {

class PlusOneWrapper {
public:
    static void setButtonVisible(bool visible);
};

} // namespace PlusOneSupport
