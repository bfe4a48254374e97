#pragma once
// The device keys: back and menu. Every registered handler receives the key, in the order they
// registered; a handler removed while a key is delivered is not called afterwards, one added then
// first hears the next key.

#include <cstddef>
#include <vector>

namespace engine {

class KeypadDelegate {
public:
    virtual ~KeypadDelegate();
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class KeypadDispatcher {
public:
    // Adding a handler twice keeps one registration.
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    void removeAllDelegates();
    bool hasDelegate(const KeypadDelegate* delegate) const;
    std::size_t delegateCount() const;

    // False when no handler heard the key.
    bool dispatchBackClicked();
    bool dispatchMenuClicked();

private:
    bool dispatch(void (KeypadDelegate::*key)());

    // Removed handlers stay as null until the dispatch under way ends.
    std::vector<KeypadDelegate*> delegates_;
    int dispatchDepth_ = 0;
};

} // namespace engine
