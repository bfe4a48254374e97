#pragma once
// Intrusive reference counting. Every engine object and every game object held by the scene graph
// derives from Ref; RefPtr is the owning handle. A parent holds its children; back pointers (a
// child's parent, a delegate) are plain pointers and do not own.

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) : references_(0) {}
    Ref& operator=(const Ref&) { return *this; }
    virtual ~Ref() = default;

    void retain() const { references_.fetch_add(1, std::memory_order_relaxed); }
    void release() const {
        if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
    int referenceCount() const { return references_.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int> references_{0};
};

template <typename T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    // Taking a raw pointer adds a reference: the count lives in the object, so this is always safe.
    RefPtr(T* object) : object_(object) { acquire(); }
    RefPtr(const RefPtr& other) : object_(other.object_) { acquire(); }
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& other) : object_(other.get()) {
        acquire();
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(RefPtr<U>&& other) noexcept : object_(other.detach()) {}
    ~RefPtr() { drop(); }

    RefPtr& operator=(const RefPtr& other) {
        RefPtr(other).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        RefPtr(std::move(other)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* object) {
        RefPtr(object).swap(*this);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        drop();
        return *this;
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    operator T*() const { return object_; }

    void reset() { drop(); }
    void swap(RefPtr& other) noexcept { std::swap(object_, other.object_); }
    // Gives up ownership without releasing; the caller takes over one reference.
    T* detach() { return std::exchange(object_, nullptr); }

private:
    void acquire() {
        if (object_) {
            object_->retain();
        }
    }
    void drop() {
        if (T* object = std::exchange(object_, nullptr)) {
            object->release();
        }
    }

    T* object_ = nullptr;
};

template <typename T, typename U> bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) {
    return a.get() == b.get();
}
template <typename T> bool operator==(const RefPtr<T>& a, std::nullptr_t) {
    return a.get() == nullptr;
}

template <typename T, typename... Args> RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

// The typed view of a value of the tree, or nullptr when it holds something else.
template <typename T> T* refCast(Ref* object) {
    return dynamic_cast<T*>(object);
}
template <typename T, typename U> RefPtr<T> refCast(const RefPtr<U>& object) {
    return RefPtr<T>(dynamic_cast<T*>(object.get()));
}

} // namespace engine
