// libFuzzer target for the text files of Text Out, in each of the three orders: every test
// text holds sendable characters only, words parted by single blanks, never starts with a
// blank, stays within the buffer and within its budget, and each fill ends (a fill that does
// not end within libFuzzer's time limit is reported as a failure).
#include <cstring>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "pc/pc.h"
#include "src/morse/morse_table.h"
#include "src/shared/settings.h"
#include "src/training/random.h"
#include "src/shared/sent_text.h"
#include "src/training/text_out.h"

namespace {

bool sendable(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != 0 && std::strchr("?/,.=", c) != nullptr);
}

void check_text() {
    const char* text = sent_text.text;
    size_t n = std::strlen(text);
    fuzz::check(int(n) == sent_text.sent_length, "the length is the text's");
    fuzz::check(n <= size_t(SENT_TEXT_SIZE), "the text fits the buffer");
    fuzz::check(sent_text.send_position == 0, "sending starts at the text's start");
    int32_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == ' ') {
            fuzz::check(i > 0 && text[i - 1] != ' ', "one blank between words, none first");
            total += settings.word_space - settings.char_space;
        } else {
            fuzz::check(sendable(c), "only sendable characters");
            total += morse_units(uint8_t(c)) + settings.char_space;
        }
    }
    fuzz::check(total < text_out.text_budget || n == 0, "the text stays within its budget");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 16384) return 0;
    pc::TestMachine& m = fuzz::machine();
    fuzz::fresh_start();
    // Four bytes of set-up: the order, the duration, the speed, the random seed; then the file.
    settings.text_out_order = int16_t(data[0] % 3);
    settings.text_out_duration = int16_t(1 + data[1] % 3);
    // Speeds up to 400: the texts stay short enough for thousands of runs a second; the
    // longest texts (10000 characters) are a unit test's.
    settings.speed = int16_t(50 + (data[2] * 350) / 255);
    random_generator.state = uint32_t(data[3]) * 2654435761u;
    m.write_file("TEXT.TXT", std::string(reinterpret_cast<const char*>(data + 4), size - 4));
    text_out.text_out_stream = pc::file_open("TEXT.TXT", "r");
    fuzz::check(text_out.text_out_stream != nullptr, "the file opens");
    settings.text_out_active = -1;
    // A file without a sendable character waits for a key under "Bad Text File"; no key comes,
    // and the machine stops that wait.
    bool usable = false;
    try {
        usable = text_is_usable() == 0;
    } catch (const pc::MachineStopped&) {
        bool any = false;
        for (size_t i = 4; i < size && data[i] != 0x1A; ++i) any = any || sendable(char(data[i]));
        fuzz::check(!any, "only a file without a sendable character is refused");
    }
    if (usable) {
        // Two tests of a run, unless the file's end ends it.
        for (int test = 0; test < 2 && !text_out_at_end(); ++test) {
            text_out_fill();
            check_text();
        }
    }
    text_out_reset();
    return 0;
}
