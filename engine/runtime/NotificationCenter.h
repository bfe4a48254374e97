#pragma once
// Named notifications, delivered synchronously in the order observers registered. An observer
// removed during a delivery is not called afterwards; one added during a delivery first hears the
// next post. With a sender given at registration, only posts carrying that object reach it.

#include "engine/base/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class NotificationCenter {
public:
    using Handler = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();
    // Drops the instance and its observers (tests start clean).
    // The instance if one exists (for teardown paths that must not create it).
    static NotificationCenter* peekInstance();
    static void destroyInstance();

    // One registration per target and name: a second replaces the handler.
    void addObserver(Ref* target, Handler handler, const std::string& name, Ref* sender = nullptr);
    void removeObserver(Ref* target, const std::string& name);
    // Returns how many registrations were removed.
    int removeAllObservers(Ref* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    bool hasObserver(const Ref* target, const std::string& name) const;
    std::size_t observerCount() const;

private:
    struct Observer {
        Ref* target;
        std::string name;
        Ref* sender;
        Handler handler;
        bool removed = false;
    };

    void markRemoved(std::size_t index);
    void sweepIfIdle();

    std::vector<std::shared_ptr<Observer>> observers_;
    int postingDepth_ = 0;
};

} // namespace engine
