/*
 * Brings the trainer up, runs the main loop and takes everything down again. Start-up first finds
 * memory for the document, then for the callsign bank, and after that looks for the sound board.
 * What it obtained is noted in line_store, callsign_bank and settings, and shut-down reads these
 * notes to decide what to release, so they must stay true for the whole run.
 */
#include "src/startup/trainer_main.h"

#include "pc/pc.h"
#include "src/editor/document_claim.h"
#include "src/morse/tone.h"
#include "src/screen/keyboard.h"
#include "src/screen/screen.h"
#include "src/shared/callsign_bank.h"
#include "src/shared/line_store.h"
#include "src/shared/settings.h"
#include "src/shared/tick_clock.h"
#include "src/sound/fm_setup.h"
#include "src/sound/fm_stereo.h"
#include "src/sound/fm_tone.h"
#include "src/sound/sound_board.h"
#include "src/startup/banner.h"
#include "src/startup/command_line.h"
#include "src/startup/main_loop.h"
#include "src/startup/main_screen.h"
#include "src/startup/program_state.h"
#include "src/training/random.h"

namespace {

// Memory is counted in units of 80 bytes, and the result is rounded down: 1000 units are 80000
// bytes, shown as 78.
unsigned long kilobytes(uint32_t units) { return (unsigned long)(units * 80 / 1024); }

// The editor's memory: the XMS block when the driver grants it, else a conventional block.
void plan_editor_memory() {
    uint32_t request = CONV_EDITOR_BYTES;
    if (xms_detect()) {
        uint16_t handle = 0;
        if (xms_alloc(XMS_EDITOR_KB, handle)) {
            pc::con_printf("1024K byte allocated for the editor.\n");
            line_store.xms_handle = handle;
            line_store.document_lines = XMS_DOCUMENT_LINES;
            return;
        }
        pc::con_printf("XMS allocation error\n");
        // A driver that is present but refuses the block leads to a different request size than no
        // driver at all.
        request = CONV_EDITOR_BYTES_AFTER_XMS;
    }
    uint32_t units = 0;
    uint32_t block = alloc_largest_block(request, units);
    if (block == 0) {
        pc::con_printf("Conventional memory allocation error\n");
        // The run ends here without shut_down, so the lines below can rely on a block.
        pc::dos_exit(0);
    }
    pc::con_printf("%luKbytes conventional memory allocated\n", kilobytes(units));
    // plan_bank_memory picks its request by this flag, and shut_down picks the way to free the
    // editor's memory by it.
    line_store.store_in_conventional = -1;
    line_store.editor_block = block;
    // Two units are held back from the line count: 1000 units give 998 lines.
    line_store.document_lines = int16_t(units - 2);
}

void plan_bank_memory() {
    // The size depends on where the document went, so plan_editor_memory must have run before.
    uint32_t request = line_store.store_in_conventional ? BANK_BYTES_WITH_CONV : BANK_BYTES_WITH_XMS;
    uint32_t units = 0;
    uint32_t block = alloc_largest_block(request, units);
    if (block == 0) {
        pc::con_printf("Can't allocate memory for Callsign Bank\n");
        pc::con_printf("Real Rufz mode disabled\n");
        // A missing bank is not fatal: the flag takes the last test kind out of the menu and skips
        // both loading and freeing the bank.
        settings.callsign_bank_ready = 0;
        return;
    }
    pc::con_printf("%luKbytes allocated for Callsign Bank\n", kilobytes(units));
    settings.callsign_bank_ready = -1;
    callsign_bank.bank_block = block;
    // A limit in bytes that leaves out the last unit: 100 units give 7920.
    callsign_bank.bank_limit = int32_t((units - 1) * 80);
}

void start_up(int argc, char** argv) {
    break_ignore();
    screen_read_geometry();
    screen_clear(7);
    pc::con_printf("%s\n", kTitleLine);
    pc::con_printf("Morse code receiving trainer: copy by ear at high speed.\n");
    pc::con_printf("Runs on an emulated PC over Linux.\n\n");
    // The options have to be known before the sound board is looked for, since one of them skips
    // the detection.
    parse_command_line(argc, argv);
    seed_random();
    setup_windows();
    plan_editor_memory();
    plan_bank_memory();
    calibrate_timer_mode();
    if (settings.callsign_bank_ready) load_callsign_bank();
    settings.sound_board_present = command_line.sound_card_disabled ? 0 : sound_board_detect();
    if (settings.sound_board_present) fm_init();
    document_claim();
    for (int i = 0; i < 2; ++i) {
        tick_set_speed(1);
        tick_start();
        tick_wait();
    }
}

void shut_down() {
    pc::on_host_end(nullptr);
    pc::file_unlock();
    if (line_store.store_in_conventional == 0) {
        xms_free(line_store.xms_handle);
    } else {
        free_block(line_store.editor_block);
    }
    if (settings.callsign_bank_ready) free_block(callsign_bank.bank_block);
    if (settings.sound_board_present) fm_shutdown();
    if (fm_stereo.beat_active) fm_beat_off();
    break_default();
    tone_set_frequency(750);
    screen_clear(7);
    cursor_show();
}

}  // namespace

int trainer_main(int argc, char** argv) {
    // Must come first, because start_up writes into the structures that this resets.
    program_state_reset();
    start_up(argc, argv);
    main_loop();
    shut_down();
    return 0;
}
