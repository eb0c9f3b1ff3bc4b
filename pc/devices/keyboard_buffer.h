// The BIOS keyboard buffer: 15 keystrokes of scan code and character, filled by the keyboard
// (a terminal reader thread, a window, or a test script) and read through int 16h. Each
// keystroke carries the shift flags that were held with it; int 16h function 12h reports those
// of the keystroke read last, unless a keyboard that knows the keys held now (the window)
// reports them live, as the PC's BIOS keeps them.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace pc {

class KeyboardBuffer {
public:
    static constexpr int kCapacity = 15;

    bool push(uint16_t word, uint8_t shift = 0);  // false when full: the key is dropped
    bool peek(uint16_t& word);                    // false when empty
    bool pop(uint16_t& word);
    int count();
    void clear();
    uint8_t shift_state();
    void set_live_shift(uint8_t flags);           // from now on shift_state() gives these
    void wait_not_empty();                        // blocks until a key is waiting, or a wake()
    bool wait_not_empty_for(uint64_t ns);         // the same, at most ns: false when it timed out
    void wake();                                  // ends a wait_not_empty (from any thread)
    // Called on the pushing thread after each key taken in (the machine wakes to read it).
    void set_on_push(std::function<void()> fn);

private:
    struct Entry { uint16_t word; uint8_t shift; };
    std::mutex mu_;
    std::condition_variable cv_;
    Entry ring_[kCapacity + 1] = {};
    int head_ = 0, tail_ = 0;
    uint8_t shift_ = 0;
    bool live_ = false;
    uint8_t live_shift_ = 0;
    bool woken_ = false;
    std::function<void()> on_push_;
};

}  // namespace pc
