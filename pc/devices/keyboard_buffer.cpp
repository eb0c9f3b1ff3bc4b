/*
 * Passes keystrokes from the pushing thread to the reader through a ring guarded by one mutex.
 * Waiting readers are released by a key or by wake(), whose flag stays set until a wait uses it
 * up, so a wake that comes before the wait is not lost.
 */
#include "pc/devices/keyboard_buffer.h"

#include <chrono>

namespace pc {

bool KeyboardBuffer::push(uint16_t word, uint8_t shift) {
    std::function<void()> on_push;
    {
        std::lock_guard<std::mutex> lock(mu_);
        int next = (tail_ + 1) % (kCapacity + 1);
        // One slot stays empty, so that equal head and tail can only mean an empty ring.
        if (next == head_) return false;
        ring_[tail_] = {word, shift};
        tail_ = next;
        on_push = on_push_;
    }
    cv_.notify_all();
    // The copy runs after the lock is released, so the callback may itself use the buffer.
    if (on_push) on_push();
    return true;
}

void KeyboardBuffer::set_on_push(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mu_);
    on_push_ = std::move(fn);
}

bool KeyboardBuffer::peek(uint16_t& word) {
    std::lock_guard<std::mutex> lock(mu_);
    if (head_ == tail_) return false;
    word = ring_[head_].word;
    return true;
}

bool KeyboardBuffer::pop(uint16_t& word) {
    std::lock_guard<std::mutex> lock(mu_);
    if (head_ == tail_) return false;
    word = ring_[head_].word;
    shift_ = ring_[head_].shift;
    head_ = (head_ + 1) % (kCapacity + 1);
    return true;
}

int KeyboardBuffer::count() {
    std::lock_guard<std::mutex> lock(mu_);
    // The added ring size keeps the difference positive once the tail has wrapped: head 14 and
    // tail 2 give 4.
    return (tail_ - head_ + kCapacity + 1) % (kCapacity + 1);
}

void KeyboardBuffer::clear() {
    std::lock_guard<std::mutex> lock(mu_);
    head_ = tail_ = 0;
    shift_ = 0;
}

uint8_t KeyboardBuffer::shift_state() {
    std::lock_guard<std::mutex> lock(mu_);
    return live_ ? live_shift_ : shift_;
}

void KeyboardBuffer::set_live_shift(uint8_t flags) {
    std::lock_guard<std::mutex> lock(mu_);
    live_ = true;
    live_shift_ = flags;
}

void KeyboardBuffer::wait_not_empty() {
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait(lock, [this] { return head_ != tail_ || woken_; });
    woken_ = false;
}

bool KeyboardBuffer::wait_not_empty_for(uint64_t ns) {
    std::unique_lock<std::mutex> lock(mu_);
    bool ended = cv_.wait_for(lock, std::chrono::nanoseconds(ns), [this] { return head_ != tail_ || woken_; });
    woken_ = false;
    return ended;
}

void KeyboardBuffer::wake() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Set under the lock, or a waiter between its check and its sleep could miss the
        // notification.
        woken_ = true;
    }
    cv_.notify_all();
}

}  // namespace pc
