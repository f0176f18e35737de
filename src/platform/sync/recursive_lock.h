#pragma once
// A recursive in-process lock, the system's critical section. The page coder
// takes a stream's lock for every byte, so the owner's re-entry and the
// uncontended first entry must cost only a few instructions.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace pelagon {

class TRecursiveLock {
public:
    TRecursiveLock() = default;
    TRecursiveLock(const TRecursiveLock&) = delete;
    TRecursiveLock& operator=(const TRecursiveLock&) = delete;

    void Enter() {
        const uintptr_t self = ThreadToken();
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        mutex_.lock();
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }

    void Leave() {
        if (--depth_ == 0) {
            owner_.store(0, std::memory_order_relaxed);
            mutex_.unlock();
        }
    }

    // How often the calling thread holds the lock (0 when it does not).
    int32_t DepthHeldByCaller() const {
        return owner_.load(std::memory_order_relaxed) == ThreadToken() ? depth_ : 0;
    }

private:
    static uintptr_t ThreadToken() {
        static thread_local char token;
        return reinterpret_cast<uintptr_t>(&token);
    }

    std::mutex mutex_;
    std::atomic<uintptr_t> owner_{0};
    int32_t depth_ = 0;
};

// Holds a lock for a scope: released on every way out, exceptions included.
class TLockHolder {
public:
    explicit TLockHolder(TRecursiveLock& lock) : lock_(lock) { lock_.Enter(); }
    ~TLockHolder() { lock_.Leave(); }
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;

private:
    TRecursiveLock& lock_;
};

}  // namespace pelagon
