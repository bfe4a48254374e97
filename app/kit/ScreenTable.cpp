/*
 * Keeps screen entries by name, along with one replaceable sign-in function, for the whole
 * process.
 */
#include "app/kit/ScreenTable.h"

#include <algorithm>
#include <map>

namespace {

struct Table {
    std::map<std::string, ScreenTable::Entry> entries;
    ScreenTable::SignIn signIn;
};

Table& table() {
    static Table instance;
    return instance;
}

} // namespace

void ScreenTable::add(Entry entry) {
    // Copied first because the entry is moved into the map on the next line.
    std::string name = entry.name;
    table().entries[name] = std::move(entry);
}

// The pointer leads into the map: adding other names keeps it valid, resetForTesting ends it.
const ScreenTable::Entry* ScreenTable::find(const std::string& name) {
    auto found = table().entries.find(name);
    return found == table().entries.end() ? nullptr : &found->second;
}

std::vector<ScreenTable::Entry> ScreenTable::entries() {
    std::vector<Entry> all;
    for (const auto& [name, entry] : table().entries) {
        all.push_back(entry);
    }
    return all;
}

void ScreenTable::setSignIn(SignIn signIn) {
    table().signIn = std::move(signIn);
}

void ScreenTable::signIn(const std::string& identity, SignInDone done) {
    if (!table().signIn) {
        // Without a sign-in function, done gets the message at once, before this call returns.
        done("this build has no sign-in (the title screen's login flow is not part of it)");
        return;
    }
    SignIn signIn = table().signIn;
    signIn(identity, std::move(done));
}

void ScreenTable::resetForTesting() {
    table() = Table{};
}
