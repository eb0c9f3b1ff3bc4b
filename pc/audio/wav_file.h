// A 48 kHz 16-bit stereo WAV file whose header is brought up to date after every append, so
// that the file stays readable if the program is killed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace pc::audio {

class WavFile {
public:
    bool open(const std::string& path);
    void append(const int16_t* samples, size_t count);  // interleaved
    void close();
    ~WavFile() { close(); }
    uint64_t frames() const { return data_bytes_ / 4; }

private:
    void write_header();
    std::FILE* f_ = nullptr;
    uint32_t data_bytes_ = 0;
};

}  // namespace pc::audio
