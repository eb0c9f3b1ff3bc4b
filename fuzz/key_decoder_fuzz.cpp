// libFuzzer target for the terminal key decoder: any bytes, whole or cut into pieces as a
// reader receives them, decode without a crash, always move on, and give the same keys.
#include <cstdlib>
#include <vector>

#include "pc/terminal/key_decoder.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Decodes as the terminal reader does: pieces arrive one after the other, an unfinished
// sequence waits for the next piece, and the wait runs out only after the last one.
std::vector<pc::KeyStroke> decode_in_pieces(const uint8_t* data, size_t n, size_t piece) {
    std::vector<pc::KeyStroke> keys;
    std::vector<uint8_t> pending;
    size_t fed = 0;
    while (fed < n || !pending.empty()) {
        bool last = fed >= n;
        if (!last) {
            size_t take = piece < n - fed ? piece : n - fed;
            pending.insert(pending.end(), data + fed, data + fed + take);
            fed += take;
        }
        size_t at = 0;
        while (at < pending.size()) {
            pc::DecodeStep s = pc::decode_key(pending.data() + at, pending.size() - at, last);
            check(s.used <= pending.size() - at);
            if (s.used == 0) {
                check(!last);
                check(pending.size() - at < pc::kMaxPending);
                break;
            }
            if (s.has_key) keys.push_back(s.key);
            at += s.used;
        }
        pending.erase(pending.begin(), pending.begin() + long(at));
        if (last) check(pending.empty());
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > pc::kMaxPending) return 0;
    size_t piece = 1 + data[0] % 8;
    const uint8_t* bytes = data + 1;
    size_t n = size - 1;
    std::vector<pc::KeyStroke> whole = pc::decode_keys(bytes, n);
    check(whole.size() <= n);
    check(decode_in_pieces(bytes, n, piece) == whole);
    return 0;
}
