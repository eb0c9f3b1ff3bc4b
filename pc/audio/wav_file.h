// A 48 kHz 16-bit stereo WAV file whose header is brought up to date after every append, so
// that the file stays readable if the program is killed. The first write that fails (a full
// disk, a file size limit) ends the writing: the file keeps what was written before it (what
// the failed write left of its samples is cut off), with a header that counts that.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace pc::audio {

class WavFile {
public:
    // False when the file cannot be created or its header not written.
    bool open(const std::string& path);
    // False when the samples could not all be written, now or before: nothing more is written.
    bool append(const int16_t* samples, size_t count);  // interleaved
    void close();
    ~WavFile() { close(); }
    uint64_t frames() const { return data_bytes_ / 4; }
    bool is_open() const { return f_ != nullptr; }
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }  // the errno of the failed write, 0 while none failed

private:
    bool write_header();
    bool fail();
    std::FILE* f_ = nullptr;
    uint32_t data_bytes_ = 0;
    int error_ = 0;
};

}  // namespace pc::audio
