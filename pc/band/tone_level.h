// How loud the trainer's tone is: the amplitude of its fundamental while it is keyed, the
// level the band's noise, crashes and other stations are set against. Measured on the sound
// before the band, over whole periods of the tone's pitch within each element, after its first
// 2 ms (the FM tone's attack), on the louder side. The estimate follows a change of the
// volume within a few elements; before the first element it is the sound board's tone at its
// volume after start-up.
#pragma once
#include <cstdint>

namespace pc::band {

class ToneLevel {
public:
    // The FM tone's fundamental as the default board plays it at the volume set at start-up.
    static constexpr double kStartLevel = 0.205;

    void key_down(double pitch_hz);
    void key_up();
    // One frame of the sound before the band, while the tone is keyed.
    void keyed_frame(float left, float right) {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        // In plain arithmetic: std::complex's product checks for NaNs.
        float t = cr_ * sr_ - ci_ * si_;
        ci_ = cr_ * si_ + ci_ * sr_;
        cr_ = t;
        acc_[0] += left * cr_;
        acc_[1] -= left * ci_;
        acc_[2] += right * cr_;
        acc_[3] -= right * ci_;
        if (++count_ == window_) end_window();
    }
    double level() const { return level_; }
    bool measured() const { return measured_; }

private:
    void end_window();

    double level_ = kStartLevel;
    bool measured_ = false;
    // The window in progress and the element's windows so far.
    float cr_ = 1, ci_ = 0, sr_ = 1, si_ = 0;  // the phasor at the pitch, and its step
    float acc_[4] = {};                         // left and right, real and imaginary
    int skip_ = 0;
    int window_ = 0;
    int count_ = 0;
    double sum_ = 0;
    int windows_ = 0;
};

}  // namespace pc::band
