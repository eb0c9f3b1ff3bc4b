// The sender on the test machine, one call per tick, with the tone read back from port 61h.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/test/test_machine.h"
#include "src/shared/editor_state.h"
#include "src/morse/morse_sender.h"
#include "src/morse/morse_table.h"
#include "src/screen/screen.h"
#include "src/shared/line_store.h"
#include "src/shared/settings.h"
#include "src/shared/sent_text.h"
#include "tests/support/trainer_fixture.h"

struct SendTrace {
    std::vector<int> runs;  // tone on (+n calls) and off (-n calls) before the last call
    int end_call = 0;       // the call that returned -1, 0 if none did
};

class SenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        trainer_fixture::install(m);
        morse_table_build();
        line_store.document_lines = 1000;
    }

    bool tone() const { return (m.port61() & 3) == 3; }

    // Calls send_step until it returns -1 (or max_calls), keeping the tone per call.
    SendTrace send(const char* text, int16_t word_gap_at_end, int16_t show_mode = -1, int max_calls = 100000) {
        SendTrace t;
        for (int call = 1; call <= max_calls; ++call) {
            if (send_step(text, word_gap_at_end, show_mode) != 0) {
                t.end_call = call;
                break;
            }
            int v = tone() ? 1 : -1;
            if (!t.runs.empty() && (t.runs.back() > 0) == (v > 0)) {
                t.runs.back() += v;
            } else {
                t.runs.push_back(v);
            }
        }
        return t;
    }

    void set_sent_text(const char* s) { std::strcpy(sent_text.text, s); }

    pc::TestMachine m;
};
