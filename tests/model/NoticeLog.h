/*
 * Observes the given notification names and appends each one to a list as it is posted, so a test
 * can check both counts and order.
 */
#pragma once
// Records, in order, the named notifications a test watches.

#include "engine/runtime/NotificationCenter.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

class NoticeLog : public engine::Ref {
public:
    static engine::RefPtr<NoticeLog> watch(std::initializer_list<const char*> names) {
        auto log = engine::makeRef<NoticeLog>();
        for (const char* name : names) {
            std::string copy = name;
            // The callback is not told the name, so it carries a copy. It captures a raw pointer
            // because a strong one would make the observer keep its own log alive.
            engine::NotificationCenter::getInstance()->addObserver(
                log.get(), [raw = log.get(), copy](engine::Ref*) { raw->names.push_back(copy); }, name);
        }
        return log;
    }
    ~NoticeLog() override = default;

    long count(const std::string& name) const { return std::count(names.begin(), names.end(), name); }
    void clear() { names.clear(); }

    std::vector<std::string> names;
};
