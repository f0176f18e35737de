#pragma once
// A recursive in-process lock, the system's critical section. The page coder
// takes a stream's lock for every byte, so the owner's re-entry and the
// uncontended first entry must cost only a few instructions.
#include <atomic>
#include <cstdint>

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
        // state_: 0 free, 1 held, 2 held with possible waiters. Taking a free
        // lock is one compare-and-swap, inline, with no call into the C library.
        int32_t seen = 0;
        if (!state_.compare_exchange_strong(seen, 1, std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
            if (seen != 2) {
                seen = state_.exchange(2, std::memory_order_acquire);
            }
            while (seen != 0) {
                state_.wait(2, std::memory_order_relaxed);
                seen = state_.exchange(2, std::memory_order_acquire);
            }
        }
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }

    void Leave() {
        if (--depth_ == 0) {
            owner_.store(0, std::memory_order_relaxed);
            if (state_.exchange(0, std::memory_order_release) == 2) {
                state_.notify_one();
            }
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

    std::atomic<int32_t> state_{0};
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
