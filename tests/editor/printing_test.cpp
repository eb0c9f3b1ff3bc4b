// Printing the document on the test machine's printer: the bytes of Print All and Print
// Selected Area, the fault prompts with their answers, Esc while the printer waits, a printer
// busy for a while; and the host printer's file mode.
#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/host/host_printer.h"
#include "pc/pc.h"
#include "pc/test/test_machine.h"
#include "pc/thread_cpu.h"
#include "src/editor/editor_step.h"
#include "src/editor/editor_view.h"
#include "src/editor/printing.h"
#include "src/screen/windows.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"
#include "src/shared/line_templates.h"
#include "src/shared/result_codes.h"
#include "src/startup/main_screen.h"
#include "src/startup/menu.h"
#include "tests/support/key_script.h"
#include "tests/support/trainer_fixture.h"

namespace {


// A printer whose status may change as the run goes on, and a record of what the screen showed
// each time the program waited for a key: the print window's two rows and the status row field.
class PrinterMachine : public pc::TestMachine {
public:
    std::function<uint8_t()> status;
    std::function<uint8_t(uint8_t)> byte;  // prints a byte and gives the status function 00h returns
    struct Wait {
        std::string row1, row2, status_field;
    };
    std::vector<Wait> waits;

    uint8_t printer_status() override { return status ? status() : printer_state; }
    uint8_t printer_byte(uint8_t c) override { return byte ? byte(c) : TestMachine::printer_byte(c); }
    void wait_for_key() override {
        waits.push_back({text(11, 11, 17), text(12, 11, 17), text(rows() - 1, 58, 20)});
        TestMachine::wait_for_key();
    }
    std::string text(int row, int col, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += char(video().char_at(row, col + i));
        return s;
    }
    int rows() { return video().rows(); }
};

const std::string PRINTING = "Printing (ESC:Abort)";
const std::string COMPLETED = "Print completed. ";
const std::string ABORT_Q = "Abort?(Y/N)      ";

// A separator line as printed: "-" with "*" in the gap columns and "|" at 40, 79 characters.
std::string printed_separator() {
    std::string s(79, '-');
    for (int c = 1; c <= 37; c += 6) s[c] = '*';
    s[40] = '|';
    return s;
}

class Printing : public testing::Test {
protected:
    void SetUp() override {
        trainer_fixture::bring_up(m, true);
        xfer = pc::far_ptr(pc::data_alloc(100));
    }

    // Document line n from the blank or separator template, cells written over it from col.
    void put_line(int16_t n, bool separator, int col = 0, const std::string& cells = "") {
        std::memcpy(xfer, separator ? templates.separator_line : templates.blank_line, 80);
        std::memcpy(xfer + col, cells.data(), cells.size());
        line_store_put(line_store.xms_handle, xfer, 80, uint32_t(n) * 80);
    }
    void copy_line(int16_t n, const std::string& copy, const std::string& sent) {
        put_line(n, false, 2, copy);
        std::memcpy(xfer + 42, sent.data(), sent.size());
        line_store_put(line_store.xms_handle, xfer, 80, uint32_t(n) * 80);
    }
    // The cursor on document line n, the view redrawn from line 0.
    void cursor_on(int16_t n) {
        editor.top_line = 0;
        editor_redraw_view();
        editor.cursor_row = n;
    }
    // Keys typed 1 ms apart from now on, each after the program has started waiting for it.
    void answers(std::initializer_list<uint16_t> keys) {
        uint64_t t = m.now_ns();
        for (uint16_t k : keys) m.key_at(t += 1000000, k);
    }
    // A line for print_line alone.
    void line_buffer(const std::string& s) {
        std::memcpy(editor.line_buffer, s.c_str(), s.size() + 1);
    }
    std::string status_field() { return m.text(m.rows() - 1, 58, 20); }

    // Lines 0-1 without a header, header 2 with lines 3-4, header 5 with lines 6-7.
    void three_blocks() {
        copy_line(0, "FIRST", "");
        copy_line(1, "", "");
        put_line(2, true, 42, "S100  A5    E1/30       261230 1000");
        copy_line(3, "ABCDE FGHIJ", "ABCDE FGHIK");
        copy_line(4, "KLMNO", "KLMNO");
        put_line(5, true, 42, "S110");
        copy_line(6, "PQRST", "PQRST");
        copy_line(7, "UVW", "UVW");
        editor.last_line = 7;
    }
    // Lines as printed for three_blocks().
    std::vector<std::string> three_blocks_printed() {
        std::string h2 = printed_separator();
        h2.replace(42, 35, "S100  A5    E1/30       261230 1000");
        std::string h5 = printed_separator();
        h5.replace(42, 4, "S110");
        auto copy = [](const std::string& c, const std::string& s) {
            std::string line(40, ' ');
            line.replace(2, c.size(), c);
            line += "| " + s;
            while (line.back() == ' ') line.pop_back();
            return line + "\r\n";
        };
        return {copy("FIRST", ""), copy("", ""), h2 + "\r\n", copy("ABCDE FGHIJ", "ABCDE FGHIK"),
                copy("KLMNO", "KLMNO"), h5 + "\r\n", copy("PQRST", "PQRST"), copy("UVW", "UVW")};
    }
    std::string printed_lines(int from, int to) {
        std::vector<std::string> all = three_blocks_printed();
        std::string s;
        for (int i = from; i <= to; ++i) s += all[size_t(i)];
        return s;
    }

    PrinterMachine m;
    uint8_t* xfer = nullptr;
};

TEST_F(Printing, PrintAllSendsEveryLineAsAsciiAndShowsTheCompletion) {
    three_blocks();
    cursor_on(4);
    m.key_at(m.now_ns() + 1000000, bios_keys::F10);  // an extended key closes the notice
    print_all();
    EXPECT_EQ(m.printed, printed_lines(0, 7));
    EXPECT_EQ(m.printed.substr(0, 43), std::string(40, ' ').replace(2, 5, "FIRST") + "|\r\n");
    EXPECT_EQ(m.printed.substr(43, 43), std::string(40, ' ') + "|\r\n");  // a blank copy line
    ASSERT_EQ(m.waits.size(), 1u);
    EXPECT_EQ(m.waits[0].row1, COMPLETED);
    EXPECT_EQ(m.waits[0].row2, "  Hit Any Key.   ");
    EXPECT_EQ(m.waits[0].status_field, std::string(20, ' '));
    EXPECT_EQ(m.keys_pending(), 0u);
    // Window gone, the status field blank in attribute 7, and the extended key's second byte
    // not left for the next read.
    EXPECT_NE(m.text(11, 11, 17), COMPLETED);
    EXPECT_EQ(status_field(), std::string(20, ' '));
    EXPECT_EQ(m.video().attr_at(m.rows() - 1, 58), 7);
    m.key_at(m.now_ns() + 1000000, bios_keys::CAPITAL_A);
    EXPECT_EQ(pc::con_getch(), 'A');
}

TEST_F(Printing, OtherBytesAndLongLinesPassUnchanged) {
    std::string cells(79, 'x');
    cells[3] = char(0x81);
    cells[5] = char(205);  // a double line is not one of the translated characters
    cells[78] = 'Z';
    put_line(0, false, 0, cells);
    editor.last_line = 0;
    cursor_on(0);
    answers({bios_keys::CAPITAL_A});
    print_all();
    cells[40] = 'x';
    EXPECT_EQ(m.printed, cells + "\r\n");
}

struct AreaCase {
    const char* name;
    int16_t cursor;
    int from, to;  // lines printed; from > to: none
};

class PrintArea : public Printing, public testing::WithParamInterface<AreaCase> {};

TEST_P(PrintArea, PrintsTheBlockWithItsHeader) {
    const AreaCase& c = GetParam();
    three_blocks();
    cursor_on(c.cursor);
    answers({bios_keys::CAPITAL_A});
    print_selected_area();
    EXPECT_EQ(m.printed, c.from <= c.to ? printed_lines(c.from, c.to) : "");
    ASSERT_EQ(m.waits.size(), 1u);
    EXPECT_EQ(m.waits[0].row1, COMPLETED);
    EXPECT_EQ(status_field(), std::string(20, ' '));
}

INSTANTIATE_TEST_SUITE_P(Cursor, PrintArea,
                         testing::Values(AreaCase{"SecondBlock", 4, 2, 4}, AreaCase{"LastBlock", 7, 5, 7},
                                         AreaCase{"FirstBlockWithoutHeader", 0, 0, 1},
                                         AreaCase{"OnASeparator", 5, 1, 0}),
                         [](const testing::TestParamInfo<AreaCase>& i) { return std::string(i.param.name); });

TEST_F(Printing, SelectedAreaWithoutSeparatorsIsTheWholeDocument) {
    copy_line(0, "ONE", "ONE");
    copy_line(1, "TWO", "");
    copy_line(2, "", "THREE");
    editor.last_line = 2;
    cursor_on(1);
    answers({bios_keys::CAPITAL_A});
    print_selected_area();
    EXPECT_EQ(m.printed, "  ONE" + std::string(35, ' ') + "| ONE\r\n  TWO" + std::string(35, ' ') + "|\r\n" +
                             std::string(40, ' ') + "| THREE\r\n");
}

struct FaultCase {
    const char* name;
    uint8_t status;
    int16_t kind;
    const char* message;
};

class PrinterFault : public Printing, public testing::WithParamInterface<FaultCase> {};

// A lasting fault: N brings the prompt back at once, Y (or y) aborts with the fault's kind.
TEST_P(PrinterFault, PromptComesBackOnNAndYAborts) {
    const FaultCase& c = GetParam();
    m.printer_state = c.status;
    line_buffer("AB");
    for (uint16_t yes : {bios_keys::CAPITAL_Y, bios_keys::SMALL_Y}) {
        m.waits.clear();
        answers({bios_keys::CAPITAL_N, yes});
        EXPECT_EQ(print_line(), c.kind);
        ASSERT_EQ(m.waits.size(), 2u);
        for (const auto& w : m.waits) {
            EXPECT_EQ(w.row1, c.message);
            EXPECT_EQ(w.row2, ABORT_Q);
        }
        EXPECT_EQ(m.printed, "");
        EXPECT_NE(m.text(11, 11, 17), c.message);  // the window is hidden again
    }
}

INSTANTIATE_TEST_SUITE_P(
    Status, PrinterFault,
    testing::Values(FaultCase{"TimeOut", 0x11, 1, "Printer Time Out "},
                    FaultCase{"TimeOutBeforeIoError", 0x09, 1, "Printer Time Out "},
                    FaultCase{"IoError", 0x18, 2, "Printer I/O Error"},
                    FaultCase{"IoErrorBeforeOffLine", 0x08, 2, "Printer I/O Error"},
                    FaultCase{"OffLine", 0x80, 3, "Printer off line "},
                    FaultCase{"OffLineBeforePaper", 0x20, 3, "Printer off line "},
                    FaultCase{"OutOfPaper", 0x30, 4, "Out of paper     "},
                    FaultCase{"OutOfPaperNotBusy", 0xB0, 4, "Out of paper     "}),
    [](const testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

TEST_F(Printing, AFaultThatClearsAfterNLetsTheRunComplete) {
    three_blocks();
    cursor_on(0);
    // Out of paper after the first line until the user has answered.
    m.status = [&] { return m.printed.size() >= 43 && m.waits.empty() ? uint8_t(0x30) : PRINTER_READY; };
    answers({bios_keys::CAPITAL_N, bios_keys::CAPITAL_A});
    print_all();
    EXPECT_EQ(m.printed, printed_lines(0, 7));
    ASSERT_EQ(m.waits.size(), 2u);
    EXPECT_EQ(m.waits[0].row1, "Out of paper     ");
    EXPECT_EQ(m.waits[0].status_field, PRINTING);
    EXPECT_EQ(m.waits[1].row1, COMPLETED);
}

TEST_F(Printing, AbortingStopsInTheMiddleOfALineWithoutCompletion) {
    three_blocks();
    cursor_on(0);
    m.status = [&] { return m.printed.size() < 46 ? PRINTER_READY : uint8_t(0x80); };
    answers({bios_keys::CAPITAL_Y});
    print_all();
    EXPECT_EQ(m.printed, printed_lines(0, 0) + "   ");  // the second line not completed
    ASSERT_EQ(m.waits.size(), 1u);
    EXPECT_EQ(m.waits[0].row1, "Printer off line ");
    EXPECT_EQ(status_field(), std::string(20, ' '));
    EXPECT_EQ(m.video().attr_at(m.rows() - 1, 60), 7);
    EXPECT_EQ(m.keys_pending(), 0u);
}

// A byte the printer did not take is a fault, as the status after it says, even when it is
// the run's last: never "Print completed.". The host printer on a file that takes no byte
// (N goes on and the byte fails again, Y aborts); and a printer that loses the last line end
// once (N sends it again and the run completes, every byte printed once).
TEST_F(Printing, AByteNotTakenIsAnIoErrorAndIsSentAgain) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    copy_line(0, "CQ", "");
    editor.last_line = 0;
    cursor_on(0);
    {
        pc::HostPrinter full("file:/dev/full", nullptr);
        m.status = [&] { return full.status(); };
        m.byte = [&](uint8_t c) { return full.put(c); };
        answers({bios_keys::CAPITAL_N, bios_keys::CAPITAL_Y});
        print_all();
        ASSERT_EQ(m.waits.size(), 2u);
        for (const auto& w : m.waits) EXPECT_EQ(w.row1, "Printer I/O Error");
        EXPECT_EQ(status_field(), std::string(20, ' '));
    }
    m.waits.clear();
    bool lost = false, told = false;
    m.byte = [&](uint8_t c) {
        if (c == '\n' && !lost) {
            lost = true;
            return uint8_t(0x88);  // not taken: I/O error
        }
        m.printed += char(c);
        return PRINTER_READY;
    };
    m.status = [&] {
        if (lost && !told) {
            told = true;
            return uint8_t(0x88);
        }
        return PRINTER_READY;
    };
    answers({bios_keys::CAPITAL_N, bios_keys::CAPITAL_A});
    print_all();
    EXPECT_EQ(m.printed, "  CQ" + std::string(36, ' ') + "|\r\n");
    ASSERT_EQ(m.waits.size(), 2u);
    EXPECT_EQ(m.waits[0].row1, "Printer I/O Error");
    EXPECT_EQ(m.waits[1].row1, COMPLETED);
}

// An extended key answers "go on"; its second byte does not answer the next prompt.
TEST_F(Printing, ExtendedKeyAtAPromptIsOneKey) {
    m.printer_state = 0x80;
    line_buffer("A");
    answers({bios_keys::SHIFT_F6, bios_keys::CAPITAL_N, bios_keys::CAPITAL_Y});
    EXPECT_EQ(print_line(), 3);
    EXPECT_EQ(m.waits.size(), 3u);
    EXPECT_EQ(m.keys_pending(), 0u);
}

TEST_F(Printing, EscWhileBusyAsksAndYStops) {
    line_buffer("AB");
    m.printer_state = 0x10;  // selected, busy
    // Other keys are passed over; Esc asks; N waits on; Esc again, Y.
    answers({bios_keys::CAPITAL_A, bios_keys::ESC, bios_keys::CAPITAL_N, bios_keys::ESC, bios_keys::CAPITAL_Y});
    EXPECT_EQ(print_line(), 5);
    ASSERT_EQ(m.waits.size(), 2u);
    for (const auto& w : m.waits) {
        EXPECT_EQ(w.row1, "User Abortion    ");
        EXPECT_EQ(w.row2, ABORT_Q);
    }
    EXPECT_EQ(m.printed, "");
}

TEST_F(Printing, EscAtAFaultPromptAnswersGoOnAndThenAsks) {
    line_buffer("AB");
    m.status = [&] { return m.waits.empty() ? uint8_t(0x80) : uint8_t(0x10); };
    // Esc answers the off-line prompt (go on); the printer is busy then, Esc asks to abort.
    answers({bios_keys::ESC, bios_keys::ESC, bios_keys::CAPITAL_Y});
    EXPECT_EQ(print_line(), 5);
    ASSERT_EQ(m.waits.size(), 2u);
    EXPECT_EQ(m.waits[0].row1, "Printer off line ");
    EXPECT_EQ(m.waits[1].row1, "User Abortion    ");
}

// Busy (10h) and acknowledge still set (D0h) wait without a prompt until the printer is ready.
TEST_F(Printing, BusyPrinterIsWaitedFor) {
    for (uint8_t busy : {uint8_t(0x10), uint8_t(0xD0)}) {
        m.printed.clear();
        m.waits.clear();
        line_buffer("HI");
        uint64_t ready_at = m.now_ns() + 5000000;
        m.status = [&] { return m.now_ns() < ready_at ? busy : PRINTER_READY; };
        m.key_at(m.now_ns() + 1000000, bios_keys::CAPITAL_A);  // typed while waiting: not Esc, passed over
        EXPECT_EQ(print_line(), 0);
        EXPECT_EQ(m.printed, "HI\r\n");
        EXPECT_GE(m.now_ns(), ready_at);
        EXPECT_TRUE(m.waits.empty());
        EXPECT_EQ(m.keys_pending(), 0u);
    }
}

// Through the menu: the editor's text flushed by F1, item 12 and item 13 print it.
TEST(PrintingFromMenu, PrintAllAndSelectedAreaItems) {
    using namespace trainer_fixture;
    PrinterMachine m;
    bring_up(m);
    for (char c : std::string("CQ")) {
        m.key(uint8_t(c));
        editor_step(0);
    }
    m.key(F1);
    ASSERT_EQ(editor_step(0), EDITOR_MENU_REQUEST);
    for (int i = 1; i < 12; ++i) press(m, DOWN);
    press(m, ENTER);
    type_later(m, "X");
    press(m, DOWN);
    press(m, ENTER);
    type_later(m, "X\x1b");
    EXPECT_EQ(run_menu(), MENU_NONE);
    std::string line = "  CQ" + std::string(36, ' ') + "|\r\n";
    EXPECT_EQ(m.printed, line + line);
    ASSERT_GE(m.waits.size(), 2u);
    int completions = 0;
    for (const auto& w : m.waits) completions += w.row1 == COMPLETED;
    EXPECT_EQ(completions, 2);
}

// The host printer writing to a file: bytes appended as they come, ready while the file takes
// them, an I/O error when it cannot be opened.
class HostPrinterFile : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/morz-printer-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string dir;
};

TEST_F(HostPrinterFile, BytesAreAppendedToTheFile) {
    std::string path = dir + "/out.prn";
    {
        std::ofstream(path, std::ios::binary) << "before\n";
        pc::HostPrinter p(("file:" + path).c_str(), nullptr);
        std::string job = "A|-*\r\n";
        job += char(0x81);
        job += char(0);
        for (char c : job) {
            ASSERT_EQ(p.status(), pc::HostPrinter::READY);
            p.put(uint8_t(c));
        }
        // Visible at once, not at the end of the job.
        EXPECT_EQ(read(path), "before\n" + job);
    }
    pc::HostPrinter again(("file:" + path).c_str(), nullptr);
    EXPECT_EQ(again.status(), pc::HostPrinter::READY);
    again.put('Z');
    EXPECT_EQ(read(path).back(), 'Z');
    EXPECT_EQ(read(path).size(), 7u + 8u + 1u);
}

TEST_F(HostPrinterFile, UnwritableFileIsAnIoErrorAndNoneIsOffLine) {
    pc::HostPrinter missing_dir(("file:" + dir + "/no/such/dir/out.prn").c_str(), nullptr);
    EXPECT_EQ(missing_dir.status(), pc::HostPrinter::IO_ERROR);
    EXPECT_EQ(missing_dir.status(), pc::HostPrinter::IO_ERROR);
    pc::HostPrinter none("none", nullptr);
    EXPECT_EQ(none.status(), pc::HostPrinter::OFF_LINE);
    none.put('A');
    pc::HostPrinter empty_file("file:", nullptr);
    EXPECT_EQ(empty_file.status(), pc::HostPrinter::OFF_LINE);
}

TEST_F(HostPrinterFile, FullDeviceReportsOneIoErrorPerLostByte) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    pc::HostPrinter p("file:/dev/full", nullptr);
    ASSERT_EQ(p.status(), pc::HostPrinter::READY);
    p.put('A');
    EXPECT_EQ(p.status(), pc::HostPrinter::IO_ERROR);
    EXPECT_EQ(p.status(), pc::HostPrinter::READY);
}

// The spooler mode with an lp of the test's own, which records its arguments and its input.
class HostPrinterSpooler : public HostPrinterFile {
protected:
    void SetUp() override {
        HostPrinterFile::SetUp();
        bin = dir + "/bin";
        std::filesystem::create_directory(bin);
        std::ofstream(bin + "/lp") << "#!/bin/sh\n"
                                      "mkdir -p " << dir << "/jobs\n"
                                      "n=0; while [ -e " << dir << "/jobs/args$n ]; do n=$((n+1)); done\n"
                                      "echo \"$@\" > " << dir << "/jobs/args$n\n"
                                      "cat > " << dir << "/jobs/job$n\n"
                                      "echo request id is fake-1\n";
        std::filesystem::permissions(bin + "/lp", std::filesystem::perms::owner_all);
    }
    // Job n once lp has had size bytes of it (waiting up to 10 s).
    std::string job(int n, size_t size) {
        std::string path = dir + "/jobs/job" + std::to_string(n);
        for (int i = 0; i < 1000 && read(path).size() < size; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return read(path);
    }
    std::string bin;
};

TEST_F(HostPrinterSpooler, JobsEndAfterAPauseAndAtTheEnd) {
    std::string path = "/nonexistent:" + bin;
    {
        pc::HostPrinter p("lp", path.c_str(), std::chrono::milliseconds(500));
        EXPECT_EQ(p.status(), pc::HostPrinter::READY);
        for (char c : std::string("FIRST\r\n")) p.put(uint8_t(c));
        EXPECT_EQ(job(0, 7), "FIRST\r\n");
        EXPECT_EQ(read(dir + "/jobs/args0"), "-s\n");
        for (char c : std::string("$(touch x); `id`\r\n")) p.put(uint8_t(c));
    }  // the second job goes to lp when the printer is destroyed, before the pause is over
    EXPECT_EQ(read(dir + "/jobs/job1"), "$(touch x); `id`\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir + "/jobs/args2"));
}

TEST_F(HostPrinterSpooler, NoLpOnPathIsOffLineAndAFailedJobIsReported) {
    pc::HostPrinter nowhere(nullptr, (dir + "/empty:").c_str());
    EXPECT_EQ(nowhere.status(), pc::HostPrinter::OFF_LINE);
    EXPECT_EQ(pc::find_on_path("lp", bin.c_str()), bin + "/lp");
    EXPECT_EQ(pc::find_on_path("lp", ""), "");

    std::ofstream(bin + "/lp", std::ios::trunc) << "#!/bin/sh\ncat >/dev/null\nexit 1\n";
    {
        pc::HostPrinter failing("lp", bin.c_str(), std::chrono::milliseconds(10));
        EXPECT_EQ(failing.status(), pc::HostPrinter::READY);
        failing.put('A');
        uint8_t s = pc::HostPrinter::READY;
        for (int i = 0; i < 1000 && s == pc::HostPrinter::READY; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            s = failing.status();
        }
        EXPECT_EQ(s, pc::HostPrinter::IO_ERROR);
        EXPECT_EQ(failing.status(), pc::HostPrinter::READY);
    }
}

// The machine keeps to one processor while it sends; the spooler it starts, and lp, do not.
TEST_F(HostPrinterSpooler, LpRunsOnAllTheProcessorsWhenTheMachineKeepsToOne) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor only";
    auto allowed = [this](const std::string& status) {
        std::string text = read(status), key = "Cpus_allowed_list:";
        size_t at = text.find(key);
        return at == std::string::npos ? std::string() : text.substr(at + key.size(), text.find('\n', at) - at - key.size());
    };
    std::string all = allowed("/proc/self/status");
    ASSERT_FALSE(all.empty());
    std::ofstream(bin + "/lp", std::ios::trunc) << "#!/bin/sh\ncp /proc/$$/status " << dir << "/lp_status\ncat >/dev/null\n";
    pc::remember_process_cpus();
    std::thread([&] {
        ASSERT_TRUE(pc::keep_thread_to_cpu(sched_getcpu()));
        pc::HostPrinter p("lp", bin.c_str(), std::chrono::milliseconds(500));
        p.put('A');
    }).join();  // the job goes to lp as the printer is destroyed
    EXPECT_EQ(allowed(dir + "/lp_status"), all);
}

}  // namespace
