// Port writes that change the sound, stamped with the emulated clock, handed from the
// machine's thread to the audio thread without locks (one producer, one consumer).
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace pc::audio {

struct SoundEvent {
    uint64_t t_ns;
    uint16_t port;
    uint8_t value;
};

class SoundEventQueue {
public:
    static constexpr size_t kCapacity = 1 << 16;

    SoundEventQueue() : slots_(new SoundEvent[kCapacity]) {}

    // Producer side; false (the write is lost) when the consumer has fallen a whole queue behind.
    bool push(const SoundEvent& e) {
        size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= kCapacity) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        slots_[tail & (kCapacity - 1)] = e;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer side.
    const SoundEvent* peek() const {
        size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return nullptr;
        return &slots_[head & (kCapacity - 1)];
    }
    void pop() { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    bool empty() const { return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire); }
    uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    std::unique_ptr<SoundEvent[]> slots_;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
    std::atomic<uint64_t> dropped_{0};
};

}  // namespace pc::audio
