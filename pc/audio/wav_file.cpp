/*
 * Writes 16-bit samples behind a 44-byte header that is rewritten in place as the data grows.
 * Opening writes a header for no data; each append flushes its samples, adds them to the byte
 * count and then writes the header from that count. The first error recorded stops later appends
 * and keeps close from touching the header again.
 */
#include "pc/audio/wav_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/audio/audio_format.h"

namespace pc::audio {

namespace {
void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
// Leaves room for the 36 header bytes that the RIFF size adds to the data, so that 32-bit sum
// cannot wrap.
constexpr uint32_t kMaxData = 0xFFFFFFFFu - 36 - 0xFFFF;
}  // namespace

bool WavFile::open(const std::string& path) {
    error_ = 0;
    data_bytes_ = 0;
    f_ = std::fopen(path.c_str(), "wb");
    if (!f_) return false;
    if (!write_header() || std::fflush(f_) != 0) {
        fail();
        close();
        return false;
    }
    return true;
}

bool WavFile::fail() {
    // The first error is kept, since a caller may report the same failure again. Callers clear
    // errno beforehand, so a stale value is not taken for the cause; EIO stands in when none was
    // set.
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
    return false;
}

bool WavFile::write_header() {
    uint8_t h[44];
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + data_bytes_);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, kChannels);
    put32(h + 24, kSampleRate);
    put32(h + 28, kSampleRate * kChannels * 2);
    put16(h + 32, kChannels * 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, data_bytes_);
    errno = 0;
    // Seeking back to the end makes the next append continue after the data instead of overwriting
    // it.
    if (std::fseek(f_, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, f_) != sizeof h ||
        std::fseek(f_, 0, SEEK_END) != 0)
        return fail();
    return true;
}

bool WavFile::append(const int16_t* samples, size_t count) {
    if (!f_ || failed()) return false;
    if (count == 0) return true;
    size_t bytes = count * 2;
    // A block that would pass the limit is dropped whole and still counts as success, so the
    // caller sees no failure.
    if (data_bytes_ + bytes > kMaxData) return true;  // the format ends at 4 GB
    errno = 0;
    // The data first, then the header that counts it. Samples written only in part are cut
    // off again, so that the file holds what its header counts.
    if (std::fwrite(samples, 2, count, f_) != count || std::fflush(f_) != 0) {  // little-endian host
        fail();
        std::clearerr(f_);
        [[maybe_unused]] int cut = ftruncate(fileno(f_), off_t(44 + data_bytes_));  // as far as it can
        return false;
    }
    data_bytes_ += uint32_t(bytes);
    if (!write_header() || std::fflush(f_) != 0) return fail();
    return true;
}

void WavFile::close() {
    if (!f_) return;
    if (!failed()) write_header();
    std::fclose(f_);
    // Makes a second close, such as the destructor's, do nothing.
    f_ = nullptr;
}

}  // namespace pc::audio
