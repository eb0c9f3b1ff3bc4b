// The PC keyboard and its BIOS, fed with SDL's physical key positions (scan codes of the US
// layout, as the BIOS knows no other): each press becomes the BIOS key word of the enhanced
// keyboard services (scan code in the high byte, character in the low byte, E0h for the
// separate cursor block, 0 for extended keys), and the shift flags are kept as the BIOS keeps
// them: Shift, Ctrl and Alt while held, Scroll, Num and Caps Lock and Insert as toggles.
// Alt and number-pad digits type a character by its decimal code when Alt is let go.
#pragma once
#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

namespace pc {

// Shift flags as int 16h function 12h reports them in AL.
constexpr uint8_t kShiftRight = 0x01;
constexpr uint8_t kShiftLeft = 0x02;
constexpr uint8_t kShiftCtrl = 0x04;
constexpr uint8_t kShiftAlt = 0x08;
constexpr uint8_t kShiftScrollLock = 0x10;
constexpr uint8_t kShiftNumLock = 0x20;
constexpr uint8_t kShiftCapsLock = 0x40;
constexpr uint8_t kShiftInsert = 0x80;

class PcKeyboard {
public:
    // A key went down (also for each typematic repeat): the word the BIOS puts into its
    // buffer, or none (a shift or lock key, a combination the BIOS gives no word for).
    std::optional<uint16_t> press(SDL_Scancode key);
    // A key came up: the character typed with Alt and the number pad when Alt is let go.
    std::optional<uint16_t> release(SDL_Scancode key);
    // The window lost the keyboard: keys held are taken as let go (nothing is typed).
    void release_all();
    // The lock states as the desktop has them (taken when the window gets the keyboard).
    void set_locks(bool caps, bool num, bool scroll);

    uint8_t shift_flags() const;
    // Keys that repeat while held (not the shift and lock keys).
    static bool repeats(SDL_Scancode key);

private:
    bool shift() const { return left_shift_ || right_shift_; }
    bool ctrl() const { return left_ctrl_ || right_ctrl_; }
    bool alt() const { return left_alt_ || right_alt_; }

    bool left_shift_ = false, right_shift_ = false;
    bool left_ctrl_ = false, right_ctrl_ = false;
    bool left_alt_ = false, right_alt_ = false;
    bool caps_ = false, num_ = false, scroll_ = false, insert_ = false;
    int alt_code_ = -1;  // the number typed on the pad while Alt is held, -1 for none
};

}  // namespace pc
