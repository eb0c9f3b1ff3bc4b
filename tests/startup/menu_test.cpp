// The main menu driven by its keys: selection, value stepping, typed values, the spacing rule,
// AutoSpace and the key alias with the settings file, Save As, the Quit dialogue, F10.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "src/screen/windows.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/main_screen_state.h"
#include "src/shared/result_codes.h"
#include "src/shared/settings.h"
#include "src/startup/main_screen.h"
#include "src/startup/menu.h"
#include "tests/support/key_script.h"
#include "tests/support/trainer_fixture.h"

using namespace trainer_fixture;

namespace {

// Item n is reached from item 1 by n - 1 Downs.
void go_to(pc::TestMachine& m, int item) {
    // The count is relative to the item selected when the keys are read: item 1 sends nothing, and
    // a call made after other keys moves on from where they left the selection.
    for (int i = 1; i < item; ++i) press(m, DOWN);
}

// One run of the menu: before changes the start-up settings and may be nullptr, keys are pressed
// on the chosen item, and check looks at the settings once the menu has closed.
struct StepCase {
    const char* name;
    int item;
    std::function<void()> before;
    std::vector<uint16_t> keys;
    std::function<void()> check;
};

class MenuSteps : public ::testing::TestWithParam<StepCase> {};

// All keys are queued before run_menu is called, which then reads them in order. The closing
// Escape ends the menu, so a case must not contain a key that closes it earlier, or the keys after
// it would stay unread.
TEST_P(MenuSteps, ValueAfterKeys) {
    const StepCase& c = GetParam();
    pc::TestMachine m;
    bring_up(m);
    // bring_up comes first so that the case's own values are not replaced by the start-up ones. An
    // empty std::function throws when called, hence the test.
    if (c.before) c.before();
    go_to(m, c.item);
    for (uint16_t k : c.keys) press(m, k);
    press(m, ESC);
    EXPECT_EQ(run_menu(), MENU_NONE);
    c.check();
}

// A short name at namespace scope, which the lambdas in the table can use without a capture.
TrainerSettings& s = settings;

// Cases with nullptr build on the start-up values, among them speed 200, telegram 0, word space 7
// and character space 3. Steps stop at the ends of a range: speed 55 less 10 would be 45 and
// becomes 50. Telegram and mask wrap instead, and telegram 4 is passed over without the call-sign
// bank, so 3 goes to 0. Word space never falls below character space; whichever is changed takes
// the other along. In Text Out the order (0 to 2) changes fastest and carries into the duration (1
// to 3), so nine steps return to the start.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuSteps,
    ::testing::Values(
        StepCase{"TelegramRightAfterRufzWithoutBank", 5, [] { s.test_mode = 3; s.callsign_bank_ready = 0; }, {RIGHT},
                 [] { EXPECT_EQ(s.test_mode, 0); }},
        StepCase{"TelegramRightAfterRufzWithBank", 5, [] { s.test_mode = 3; }, {RIGHT}, [] { EXPECT_EQ(s.test_mode, 4); }},
        StepCase{"TelegramLeftBelowLetterWithBank", 5, nullptr, {LEFT}, [] { EXPECT_EQ(s.test_mode, 4); }},
        StepCase{"TelegramEnterStepsOn", 5, nullptr, {ENTER, ENTER}, [] { EXPECT_EQ(s.test_mode, 2); }},
        StepCase{"SpeedRightAt1000", 6, [] { s.speed = 1000; }, {RIGHT}, [] { EXPECT_EQ(s.speed, 1000); }},
        StepCase{"SpeedLeftNearBottom", 6, [] { s.speed = 55; }, {LEFT}, [] { EXPECT_EQ(s.speed, 50); }},
        StepCase{"SpeedAltKeysAnywhere", 2, [] { s.speed = 1000; }, {ALT_F10, ALT_F9, ALT_F9},
                 [] { EXPECT_EQ(s.speed, 980); }},
        StepCase{"SpeedAltF9At50", 1, [] { s.speed = 50; }, {ALT_F9}, [] { EXPECT_EQ(s.speed, 50); }},
        StepCase{"MaskRightWraps", 7, [] { s.mask_mode = 4; }, {RIGHT}, [] { EXPECT_EQ(s.mask_mode, 0); }},
        StepCase{"MaskLeftWraps", 7, [] { s.mask_mode = 0; }, {LEFT}, [] { EXPECT_EQ(s.mask_mode, 4); }},
        StepCase{"MaskEnterWraps", 7, nullptr, {ENTER}, [] { EXPECT_EQ(s.mask_mode, 0); }},
        StepCase{"ToneLeftAt10", 8, [] { s.tone_hz = 10; }, {LEFT}, [] { EXPECT_EQ(s.tone_hz, 10); }},
        StepCase{"ToneRightAtTop", 8, [] { s.tone_hz = 9995; }, {RIGHT}, [] { EXPECT_EQ(s.tone_hz, 9999); }},
        StepCase{"WordSpaceLeftAt7", 9, nullptr, {LEFT}, [] { EXPECT_EQ(s.word_space, 7); }},
        StepCase{"WordSpaceLeftPullsCharSpace", 9, [] { s.word_space = 9; s.char_space = 9; }, {LEFT},
                 [] { EXPECT_EQ(s.word_space, 8); EXPECT_EQ(s.char_space, 8); }},
        StepCase{"CharSpaceRightPushesWordSpace", 10, [] { s.word_space = 9; s.char_space = 9; }, {RIGHT},
                 [] { EXPECT_EQ(s.char_space, 10); EXPECT_EQ(s.word_space, 10); }},
        StepCase{"CharSpaceLeftAt3", 10, nullptr, {LEFT}, [] { EXPECT_EQ(s.char_space, 3); }},
        StepCase{"MaskLengthRightAt99", 15, [] { s.mask_length = 99; }, {RIGHT}, [] { EXPECT_EQ(s.mask_length, 99); }},
        StepCase{"MaskLengthLeftAt1", 15, [] { s.mask_length = 1; }, {LEFT}, [] { EXPECT_EQ(s.mask_length, 1); }},
        StepCase{"TextOutRightFromLast", 17, [] { s.text_out_duration = 3; s.text_out_order = 2; }, {RIGHT},
                 [] { EXPECT_EQ(s.text_out_duration, 1); EXPECT_EQ(s.text_out_order, 0); }},
        StepCase{"TextOutLeftFromFirst", 17, nullptr, {LEFT},
                 [] { EXPECT_EQ(s.text_out_duration, 3); EXPECT_EQ(s.text_out_order, 2); }},
        StepCase{"TextOutRightStepsNineCombinations", 17, nullptr,
                 {RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT},
                 [] { EXPECT_EQ(s.text_out_duration, 1); EXPECT_EQ(s.text_out_order, 0); }},
        StepCase{"TextOutRightIntoThreeMinutes", 17, [] { s.text_out_order = 2; }, {RIGHT},
                 [] { EXPECT_EQ(s.text_out_duration, 2); EXPECT_EQ(s.text_out_order, 0); }},
        StepCase{"ArrowsOnPlainItemsChangeNothing", 1, nullptr, {LEFT, RIGHT},
                 [] { EXPECT_EQ(s.speed, 200); EXPECT_EQ(s.test_mode, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Menu row of item n on the screen (the window stands at row 3, column 5).
std::string value_on_screen(int item, int col, int len) {
    // The frame takes window row 0, so item n stands on window row n: item 5 is on screen row 8,
    // and the value column 17 is screen column 22.
    return screen_text(int16_t(3 + item), int16_t(5 + col), int16_t(len));
}

TEST(MenuValues, ShownInTheirColumnsWhileOpen) {
    pc::TestMachine m;
    bring_up(m);
    settings.speed = 1000;
    settings.test_mode = 4;
    settings.mask_mode = 1;
    settings.text_out_duration = 2;
    settings.text_out_order = 2;
    // The values are written into the window while it is still hidden; showing it then brings them
    // to the screen without running the menu.
    show_menu_values();
    window_show(main_screen.menu_window, 3, 5);
    // This text is one longer than the others: the name starts at column 17, and its 12 characters
    // reach column 28.
    EXPECT_EQ(value_on_screen(3, 1, 28), " Save As        UNTITLED.TXT");
    EXPECT_EQ(value_on_screen(5, 17, 10), "Rufz(Real)");
    EXPECT_EQ(value_on_screen(6, 1, 27), " Speed          1000  paris");
    EXPECT_EQ(value_on_screen(7, 17, 10), "Indicative");
    EXPECT_EQ(value_on_screen(8, 17, 4), "800 ");
    EXPECT_EQ(value_on_screen(9, 17, 3), "7  ");
    EXPECT_EQ(value_on_screen(10, 17, 3), "3  ");
    EXPECT_EQ(value_on_screen(11, 1, 27), " Key Alias(?/,.=*):(?/,.=*)");
    EXPECT_EQ(value_on_screen(15, 17, 3), "5  ");
    EXPECT_EQ(value_on_screen(16, 17, 3), "On ");
    // The stored duration is a choice number and not minutes: 2 shows as "3 mins".
    EXPECT_EQ(value_on_screen(17, 17, 15), "3 mins Scranble");
    window_hide(main_screen.menu_window);
}

TEST(MenuSelection, WrapsBothWaysAndEachOpeningStartsAtItemOne) {
    pc::TestMachine m;
    bring_up(m);
    // The menu is 19 rows high and opens at row 3, so this takes the full width of every row it
    // covers.
    std::string before = screen_text(3, 0, 80 * 19);
    type(m, {UP, ESC});
    EXPECT_EQ(run_menu(), MENU_NONE);
    EXPECT_EQ(menu_state.selected, 17);
    EXPECT_EQ(screen_text(3, 0, 80 * 19), before);  // the menu is gone, the screen restored
    // Up wraps from item 1 to 17, the first Down wraps back to 1 and the second reaches 2.
    type(m, {UP, DOWN, DOWN, ESC});
    run_menu();
    EXPECT_EQ(menu_state.selected, 2);
    // Item 1 is selected at the next opening: Enter starts a test series.
    type(m, {ENTER});
    EXPECT_EQ(run_menu(), MENU_TEST);
}

TEST(MenuKeys, CloseAndQuitKeys) {
    pc::TestMachine m;
    bring_up(m);
    type(m, {F1});
    EXPECT_EQ(run_menu(), MENU_NONE);
    type(m, {ALT_F1});
    EXPECT_EQ(run_menu(), MENU_NONE);
    type(m, {F10});
    EXPECT_EQ(run_menu(), MENU_QUIT);
    EXPECT_FALSE(m.file_exists("UNTITLED.TXT"));  // F10 quits without saving
    // With the Alt function keys on, a plain F10 must no longer quit. Neither it nor the two signs
    // may end the menu, so it is the Escape that gives MENU_NONE.
    settings.alt_function_keys = -1;
    type(m, {F10, '*', '-', ESC});
    EXPECT_EQ(run_menu(), MENU_NONE);
}

TEST(MenuTypedValues, OutOfRangeReopensTheField) {
    pc::TestMachine m;
    bring_up(m);
    go_to(m, 6);
    press(m, ENTER);
    // 45, 12005 and the empty line are refused in turn, and each time the field opens again for
    // the next text, until 50, the lowest speed allowed, is taken.
    type_text(m, "45\n12005\n\n50\n");
    go_to(m, 3);  // from item 6 to item 8
    press(m, ENTER);
    // A typed tone may go below what the arrow keys reach: Left stops at 10, but 5 is accepted
    // here.
    type_text(m, "5\n");
    press(m, DOWN);
    press(m, ENTER);
    type_text(m, "6\n7\n");  // word space 6 refused, 7 taken
    press(m, ESC);
    // The keys above are only queued so far, so this still takes effect before the menu reads
    // them. Typing word space 7 must then pull the character space down from 9 to 7.
    settings.char_space = 9;
    EXPECT_EQ(run_menu(), MENU_NONE);
    EXPECT_EQ(settings.speed, 50);
    EXPECT_EQ(settings.tone_hz, 5);
    EXPECT_EQ(settings.word_space, 7);
    EXPECT_EQ(settings.char_space, 7);
    // An empty queue shows that each typed text went where it was meant to and that the final
    // Escape was reached.
    EXPECT_EQ(m.keys_pending(), 0u);
}

TEST(MenuTypedValues, UpperEndsAndLeadingDigits) {
    pc::TestMachine m;
    bring_up(m);
    go_to(m, 6);
    press(m, ENTER);
    type_text(m, "1000\n");
    // Nine Downs, counted from item 6, where the speed was typed.
    go_to(m, 10);  // item 15, Mask Length
    press(m, ENTER);
    type_text(m, "0\n\n9X\n");  // 0 and empty refused; "9X" reads 9
    press(m, ESC);
    run_menu();
    EXPECT_EQ(settings.speed, 1000);
    EXPECT_EQ(settings.mask_length, 9);
}

TEST(MenuSettingsFile, AutoSpaceToggleWritesFileAndConvertsCursor) {
    pc::TestMachine m;
    bring_up(m);
    editor.cursor_col = 11;  // AutoSpace counting: group 3, second character
    go_to(m, 16);
    type(m, {ENTER, ESC});
    run_menu();
    EXPECT_EQ(settings.auto_space, 0);
    // Without AutoSpace the blank after each group of five counts as a column too, so the cursor
    // moves to stay on the same character: 11 = 2 * 5 + 1 becomes 2 * 6 + 1 = 13. Switching back
    // takes the two blanks off again.
    EXPECT_EQ(editor.cursor_col, 13);
    EXPECT_EQ(m.read_file("MORZ.INI"), "?/,.=*\r\n0\r\n");
    EXPECT_EQ(screen_text(0, 42, 6), "AS Off");

    // Left toggles too, and drops the keys typed meanwhile.
    go_to(m, 16);
    press(m, LEFT);
    press_together(m, DOWN);  // dropped with the keys waiting after Left
    press(m, ESC);
    run_menu();
    // On is any value but 0: the toggle stores 1, while start-up leaves -1, and the settings file
    // receives the number as it stands.
    EXPECT_EQ(settings.auto_space, 1);
    EXPECT_EQ(editor.cursor_col, 11);
    // Had the Down not been dropped, the selection would have ended on 17.
    EXPECT_EQ(menu_state.selected, 16);
    EXPECT_EQ(m.read_file("MORZ.INI"), "?/,.=*\r\n1\r\n");
    EXPECT_EQ(screen_text(0, 42, 6), "AS On ");
}

TEST(MenuSettingsFile, KeyAliasTypedAndApplied) {
    pc::TestMachine m;
    bring_up(m);
    go_to(m, 11);
    press(m, ENTER);
    // Letters are turned into capitals, and a blank inside the text is an alias like any other
    // character.
    type_text(m, "a b?!*\n");
    press(m, ESC);
    run_menu();
    EXPECT_STREQ(settings.key_alias, "A B?!*");
    // Each position stands for the sign at the same place in the default "?/,.=*": the first is
    // the question mark, the second the slash and the fifth the equals sign, here '!'.
    EXPECT_EQ(aliases.alias_question, 'A');
    EXPECT_EQ(aliases.alias_slash, ' ');
    EXPECT_EQ(aliases.alias_equals, '!');
    EXPECT_EQ(m.read_file("MORZ.INI"), "A B?!*\r\n-1\r\n");

    // A short alias goes to the file as typed and is replaced by the default in memory.
    go_to(m, 11);
    press(m, ENTER);
    type_text(m, "XY\n");
    press(m, ESC);
    run_menu();
    EXPECT_EQ(m.read_file("MORZ.INI"), "XY\r\n-1\r\n");
    EXPECT_STREQ(settings.key_alias, "?/,.=*");
    EXPECT_EQ(aliases.alias_question, '?');
}

TEST(MenuTests, SeriesStartsOnlyWithRoomAndRufzRealSwitchesAutoSpaceOff) {
    pc::TestMachine m;
    bring_up(m);
    // The document is full when its last line equals the capacity. Enter then has no effect, and
    // the Escape behind it is what closes the menu.
    editor.last_line = line_store.document_lines;
    type(m, {ENTER, ESC});
    EXPECT_EQ(run_menu(), MENU_NONE);  // full document: item 1 does nothing

    editor.last_line = 0;
    settings.test_mode = 4;
    type(m, {ENTER});
    EXPECT_EQ(run_menu(), MENU_TEST);
    // Starting a Rufz(Real) series changes AutoSpace in memory only. Unlike the toggle on item 16
    // it writes no settings file, so the user's stored choice remains.
    EXPECT_EQ(settings.auto_space, 0);
    EXPECT_FALSE(m.file_exists("MORZ.INI"));
}

TEST(MenuSave, SaveAsNewNameAndOverwriteQuestion) {
    pc::TestMachine m;
    m.write_file("OLD.TXT", "old\r\n");
    bring_up(m);
    go_to(m, 3);
    press(m, ENTER);
    type_text(m, "new\n");
    // No Escape is queued: a completed save closes the menu by itself. The typed name was put in
    // capitals and given the extension .TXT.
    EXPECT_EQ(run_menu(), MENU_NONE);
    EXPECT_STREQ(settings.txt_file_name, "NEW.TXT");
    EXPECT_EQ(screen_text(0, 67, 12), "NEW.TXT     ");
    EXPECT_EQ(m.title, "NEW.TXT") << "the application title follows the name";
    EXPECT_TRUE(m.file_exists("NEW.TXT"));

    // An existing name asks. N puts back the name the document had before Save As and reopens
    // the field, where an empty text keeps that name: NEW.TXT, which exists, so it is asked
    // about in turn; Y saves it. OLD.TXT, declined, is untouched.
    go_to(m, 3);
    press(m, ENTER);
    type_text(m, "old\n");
    type_text(m, "xN");   // x is ignored
    type_text(m, "\nY");  // empty name: NEW.TXT again
    EXPECT_EQ(run_menu(), MENU_NONE);
    int16_t ow = main_screen.overwrite_window;
    // The window keeps the text of the last question, which was about NEW.TXT and not OLD.TXT. The
    // name is padded to 13 columns, so a shorter one leaves nothing of the name before it.
    EXPECT_EQ(window_text(ow, 1, 1, 20), "NEW.TXT      exists.");
    EXPECT_EQ(windows.window_table[ow].screen_row, 10);
    EXPECT_EQ(windows.window_table[ow].screen_col, 10);
    EXPECT_STREQ(settings.txt_file_name, "NEW.TXT");
    EXPECT_EQ(screen_text(0, 67, 12), "NEW.TXT     ");
    EXPECT_EQ(m.title, "NEW.TXT");
    EXPECT_EQ(m.read_file("OLD.TXT"), "old\r\n");

    // Y to an existing name saves over it, under that name.
    go_to(m, 3);
    press(m, ENTER);
    type_text(m, "old\nY");
    EXPECT_EQ(run_menu(), MENU_NONE);
    EXPECT_STREQ(settings.txt_file_name, "OLD.TXT");
    EXPECT_EQ(screen_text(0, 67, 12), "OLD.TXT     ");
    // The document was not edited between the two saves, so both files must hold the same bytes.
    EXPECT_EQ(m.read_file("OLD.TXT"), m.read_file("NEW.TXT"));
    EXPECT_EQ(m.keys_pending(), 0u);
}

TEST(MenuSave, SaveItemWritesTheDocument) {
    pc::TestMachine m;
    bring_up(m);
    go_to(m, 2);
    press(m, ENTER);
    EXPECT_EQ(run_menu(), MENU_NONE);
    std::string blank(40, ' ');
    // A new document is saved as one line rather than an empty file: 40 blanks, the divider and
    // the line end, 43 bytes in all.
    EXPECT_EQ(m.read_file("UNTITLED.TXT"), blank + "\xB3\r\n");
}

// The Quit item asks "Save file?" and, after N, "Quit From Editor?".
enum class DocumentFile { absent, saved, unchecked };
struct QuitCase {
    const char* name;
    bool save_blocked;  // a directory where the document file should be: the save cannot replace it
    const char* answers;
    int16_t result;
    DocumentFile file;
    bool label_back;  // the item's label is written back on its row
};

class MenuQuit : public ::testing::TestWithParam<QuitCase> {};

TEST_P(MenuQuit, AnswersDecide) {
    const QuitCase& c = GetParam();
    pc::TestMachine m;
    bring_up(m);
    if (c.save_blocked) std::filesystem::create_directory(std::filesystem::path(m.files_dir()) / "UNTITLED.TXT");
    go_to(m, 4);
    press(m, ENTER);
    type_later(m, c.answers);
    EXPECT_EQ(run_menu(), c.result);
    if (c.label_back) {
        // The question is asked on the item's own row, so the label is compared with its trailing
        // blanks: remains of a longer question would show there.
        EXPECT_EQ(window_text(main_screen.menu_window, 4, 1, 27), " Quit                      ");
    }
    // In the blocked case the name belongs to the directory, so whether it exists tells nothing
    // about a save.
    if (c.file != DocumentFile::unchecked) {
        EXPECT_EQ(m.file_exists("UNTITLED.TXT"), c.file == DocumentFile::saved);
    }
}

// Answers count in either case, and other keys, such as the x in "xnn", are ignored. There the
// first n declines the save and the second declines to quit, which returns to editing. After a
// failed save the program must not end, since the document would be lost; the added Escape leads
// out with MENU_NONE.
INSTANTIATE_TEST_SUITE_P(
    Answers, MenuQuit,
    ::testing::Values(QuitCase{"NoNoReturnsToEditingWithTheLabelBack", false, "xnn", MENU_NONE, DocumentFile::absent, true},
                      QuitCase{"NoYesQuitsWithoutSaving", false, "Ny", MENU_QUIT, DocumentFile::absent, false},
                      QuitCase{"YesSavesAndQuits", false, "Y", MENU_QUIT, DocumentFile::saved, false},
                      QuitCase{"YesDoesNotQuitWhenTheSaveFails", true, "Y\x1b", MENU_NONE, DocumentFile::unchecked, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuTextOut, NoFileChosenKeepsTheMenuOpen) {
    pc::TestMachine m;
    bring_up(m);
    go_to(m, 17);
    type(m, {ENTER, ESC});
    EXPECT_EQ(run_menu(), MENU_NONE);
    // Without a file the text output must not be marked as running.
    EXPECT_EQ(settings.text_out_active, 0);
}

}  // namespace

namespace {

// Speaker switched on (port 61h bits 0 and 1 set) and off, as times of the writes.
std::vector<std::pair<uint64_t, bool>> speaker_switches(const pc::TestMachine& m) {
    // Each write to the port gives an entry, even one that leaves the speaker as it was, so the
    // length of the list counts writes and not changes. One of the two bits alone counts as off.
    std::vector<std::pair<uint64_t, bool>> out;
    for (const pc::PortWrite& w : m.port_log)
        if (w.port == 0x61) out.push_back({w.t_ns, (w.value & 0x03) == 0x03});
    return out;
}

TEST(MenuEcho, LetterSoundsOnceAtSpeedAndToneOtherKeysDoNot) {
    pc::TestMachine m;
    bring_up(m);
    settings.tone_hz = 800;
    type(m, {'*', '-', 'e', ESC});
    // Start-up may have written to the ports already; remembering the length of the log lets the
    // test look at the menu's writes alone.
    size_t log_start = m.port_log.size();
    run_menu();
    std::vector<pc::PortWrite> log(m.port_log.begin() + long(log_start), m.port_log.end());
    // speaker_switches reads the machine's own log, so the shortened copy is put back there.
    m.port_log = log;
    auto sw = speaker_switches(m);
    // The letter e is a single dot, so one switch on and one off are expected; a sound from '*' or
    // '-' would add more.
    ASSERT_EQ(sw.size(), 2u);
    EXPECT_TRUE(sw[0].second);
    EXPECT_FALSE(sw[1].second);
    EXPECT_NEAR(double(sw[1].first - sw[0].first), 30e6, 0.1e6);  // one dot: 6 ticks of 5 ms
    // The tone was set to 800 Hz before: divisor 1491 on counter 2.
    std::vector<uint8_t> divisor;
    for (const pc::PortWrite& w : log)
        if (w.port == 0x42) divisor.push_back(w.value);
    // The low byte goes out first: 0x05D3 = 5 * 256 + 211 = 1491. Comparing the whole list also
    // shows that the divisor was written just once while the menu ran.
    EXPECT_EQ(divisor, (std::vector<uint8_t>{0xD3, 0x05}));
}

}  // namespace
