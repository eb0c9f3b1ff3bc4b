/*
 * Puts the program-wide state back to its initial values so that a new run does not start from
 * what an earlier run in the same process left behind. Plain structures are overwritten with a
 * fresh value, while the settings, the line store and Text Out have reset functions of their own.
 * trainer_main calls it before start-up, which then fills the same structures; calling it later
 * would throw away what start-up recorded.
 */
#include "src/startup/program_state.h"

#include "src/editor/document_files.h"
#include "src/editor/file_picker.h"
#include "src/editor/typing_lag.h"
#include "src/morse/morse_sender.h"
#include "src/morse/morse_table.h"
#include "src/screen/keyboard.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"
#include "src/shared/callsign_bank.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/line_templates.h"
#include "src/shared/main_screen_state.h"
#include "src/shared/sent_text.h"
#include "src/shared/settings.h"
#include "src/shared/tick_clock.h"
#include "src/sound/fm_stereo.h"
#include "src/sound/fm_tone.h"
#include "src/sound/sound_board.h"
#include "src/startup/command_line.h"
#include "src/startup/main_loop.h"
#include "src/startup/menu.h"
#include "src/training/high_speed_morse.h"
#include "src/training/random.h"
#include "src/training/text_out.h"
#include "src/training/timed_test_state.h"

// Each subsystem's program-wide state is a structure with its initial values; a fresh start
// assigns them all again (the test machine starts the program many times in one process).
void program_state_reset() {
    tick_clock = TickClock{};
    morse_table = MorseTable{};
    morse_sender = MorseSender{};
    sent_text = SentText{};
    sound_board = SoundBoard{};
    fm_tone = FmTone{};
    fm_stereo = FmStereo{};
    settings_reset();
    command_line = CommandLine{};
    line_store_reset();
    templates = LineTemplates{};
    // This forgets bank_block, the address that shut_down frees, so it must not run while a bank
    // is still allocated.
    callsign_bank = CallsignBank{};
    random_generator = RandomGenerator{};
    screen = ScreenGeometry{};
    cursor_slot = CursorSlot{};
    screen_title = ScreenTitle{};
    windows = WindowTable{};
    keyboard_state = KeyboardState{};
    editor = EditorState{};
    typing_lag = TypingLag{};
    timed_test = TimedTest{};
    high_speed_morse = HighSpeedMorse{};
    main_screen = MainScreen{};
    menu_state = MenuState{};
    main_loop_state = MainLoopState{};
    file_picker = FilePicker{};
    text_out_reset();
    document_file = DocumentFile{};
}
