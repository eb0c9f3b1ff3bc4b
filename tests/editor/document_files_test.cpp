// The document file: saved line by line with trailing blanks removed and CR LF ends, loaded back
// into 79-cell lines, and never lost by a save that fails.
#include "tests/editor/editor_fixture.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "src/editor/editor_view.h"
#include "src/screen/keyboard.h"
#include "src/startup/program_state.h"
#include "tests/support/file_size_limit.h"

namespace {

class DocumentFiles : public EditorTest {};

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += char(b);
    return s;
}

TEST_F(DocumentFiles, BlankAndSeparatorLinesAreSavedAsTheyShow) {
    start();
    press(KEY_F4);  // separator after line 0, then save
    std::string expected = std::string(40, ' ') + char(179) + "\r\n" + separator() + "\r\n";
    EXPECT_EQ(m.read_file("DOC.TXT"), expected);
    EXPECT_EQ(separator().size(), 79u);
    EXPECT_EQ(attr(rows() - 1, 20), 0x70);
    EXPECT_FALSE(m.file_exists("DOC.$$$"));
}

TEST_F(DocumentFiles, TrimLineKeepsCellZero) {
    uint8_t line[80];
    std::memset(line, ' ', 79);
    line[79] = 0;
    trim_line(line);
    EXPECT_EQ(line[0], ' ');
    EXPECT_EQ(line[1], 0);
    EXPECT_EQ(line[78], 0);
    std::memset(line, ' ', 79);
    line[5] = 'X';
    line[3] = 0;  // not a space: trimming stops at X, the 0 before it stays
    trim_line(line);
    EXPECT_EQ(line[5], 'X');
    EXPECT_EQ(line[6], 0);
    EXPECT_EQ(line[4], ' ');
}

TEST_F(DocumentFiles, SaveAndLoadGiveBackEveryLine) {
    start(-1);
    type("ABCDEFGHIJ*");  // a full line of groups and a group-end mark
    editor_begin_test();  // a header line: separator with S200 and the date
    type("KLM*NOPQR");
    press(KEY_ENTER);
    press(KEY_F3);
    const std::string saved = m.read_file("DOC.TXT");

    std::string lines[4];
    for (int16_t n = 0; n < 4; ++n) lines[n] = stored(n);
    EXPECT_EQ(editor.last_line, 2);
    EXPECT_EQ(lines[0].substr(0, 20), std::string("  ABCDE FGHIJ") + char(27) + "      ");
    EXPECT_EQ(lines[1].substr(42, 4), "S200");
    EXPECT_EQ(lines[2].substr(0, 9), std::string("  KLM  ") + char(27) + "N");

    // Byte for byte: trailing blanks gone, CR LF ends, the code page 437 bytes as they are.
    std::string expected;
    for (int n = 0; n < 3; ++n) {
        std::string l = lines[n];
        l.erase(l.find_last_not_of(' ') + 1);
        expected += l + "\r\n";
    }
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(saved.substr(0, 14), std::string("  ABCDE FGHIJ") + char(27));

    // A fresh start reads the same lines, with the last one on row 1.
    program_state_reset();
    SetUp();
    start();
    EXPECT_EQ(editor.last_line, 2);
    EXPECT_EQ(editor.top_line, 2);
    for (int16_t n = 0; n < 3; ++n) EXPECT_EQ(stored(n), lines[n]) << n;
    EXPECT_EQ(row_text(1, 0, 79), lines[2]);
    EXPECT_EQ(cursor_screen_row(), 1);
    EXPECT_EQ(cursor_screen_col(), 2);
    press(KEY_F3);
    EXPECT_EQ(m.read_file("DOC.TXT"), saved);
}

TEST_F(DocumentFiles, LoadingAHundredLines) {
    std::string file;
    for (int i = 0; i < 100; ++i) file += "LINE " + std::to_string(i) + "\r\n";
    m.write_file("DOC.TXT", file);
    start();
    EXPECT_EQ(editor.last_line, 99);
    EXPECT_EQ(editor.top_line, 99);
    EXPECT_EQ(row_text(1, 0, 8), "LINE 99 ");
    EXPECT_EQ(row_text(2, 0, 80), std::string(40, ' ') + char(179) + std::string(39, ' '));
    EXPECT_EQ(indicator(), "  100: 1");
    EXPECT_EQ(cursor_screen_row(), 1);
    EXPECT_EQ(status_text(58, 17), std::string(17, ' '));
    EXPECT_EQ(stored(0), "LINE 0" + std::string(73, ' '));
}

TEST_F(DocumentFiles, EmptyOrMissingFileIsOneBlankLine) {
    for (bool exists : {false, true}) {
        SCOPED_TRACE(exists);
        SetUp();
        if (exists) m.write_file("DOC.TXT", "");
        store(0, "GARBAGE FROM AN EARLIER RUN");
        start();
        EXPECT_EQ(editor.last_line, 0);
        EXPECT_EQ(editor.top_line, 0);
        EXPECT_EQ(stored(0), blank());
        EXPECT_EQ(row_text(1, 0, 79), blank());
        if (exists) std::filesystem::remove(path("DOC.TXT"));
    }
}

TEST_F(DocumentFiles, UnusualLinesLoadIntoTheirCells) {
    std::string long_line(120, 'L');
    long_line[78] = 'E';
    std::string file = long_line + "\r\n"                       // kept: its first 79 characters
                       + bytes({'A', 0, 'B', 0x82, 0xFF, '\t'}) + "\r\n"  // NUL, bytes > 127, tab
                       + "LF ONLY\n"                               // a line end without CR
                       + "CR\rINSIDE\r\n"                          // a lone CR is a character
                       + "NO FINAL LINE END";                     // dropped
    m.write_file("DOC.TXT", file);
    start();
    EXPECT_EQ(editor.last_line, 3);
    EXPECT_EQ(stored(0), long_line.substr(0, 79));
    EXPECT_EQ(stored(1), bytes({'A', ' ', 'B', 0x82, 0xFF, '\t'}) + std::string(73, ' '));  // NUL as a blank
    EXPECT_EQ(stored(2), "LF ONLY" + std::string(72, ' '));
    EXPECT_EQ(stored(3), "CR\rINSIDE" + std::string(70, ' '));
    EXPECT_EQ(row_text(1, 0, 9), "CR\rINSIDE");
}

TEST_F(DocumentFiles, CtrlZEndsTheFile) {
    m.write_file("DOC.TXT", "ONE\r\nTWO\r\nTH" + bytes({26}) + "REE\r\nFOUR\r\n");
    start();
    EXPECT_EQ(editor.last_line, 1);
    EXPECT_EQ(stored(1).substr(0, 4), "TWO ");
}

TEST_F(DocumentFiles, ReadDocumentLineFillsTheBuffer) {
    m.write_file("T.TXT", std::string(200, 'X') + "\r\nY\r\n");
    pc::File* f = pc::file_open("T.TXT", "r");
    ASSERT_NE(f, nullptr);
    uint8_t buffer[100];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(read_document_line(f, buffer), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 79), std::string(79, 'X'));
    EXPECT_EQ(buffer[79], 0);
    EXPECT_EQ(buffer[80], 0xEE);  // nothing written past the line
    EXPECT_EQ(read_document_line(f, buffer), 0);
    EXPECT_EQ(buffer[0], 'Y');
    EXPECT_EQ(buffer[1], ' ');
    EXPECT_EQ(read_document_line(f, buffer), -1);
    pc::file_close(f);
}

TEST_F(DocumentFiles, MoreLinesThanTheStoreHolds) {
    std::string file;
    for (int i = 0; i < 10; ++i) file += "L" + std::to_string(i) + "\r\n";
    m.write_file("DOC.TXT", file);
    line_store.document_lines = 5;
    store(6, "MARK");
    start();
    EXPECT_EQ(editor.last_line, 5);
    EXPECT_EQ(stored(5).substr(0, 3), "L5 ");
    EXPECT_EQ(stored(6).substr(0, 4), "MARK");  // nothing stored past the limit
}

// While files may not grow past a few bytes (as on a full disk), the save fails, the old file
// stays as it was and no scratch file is left; once there is room, the next save goes through.
TEST_F(DocumentFiles, AFailedWriteKeepsTheOldFile) {
    m.write_file("DOC.TXT", "OLD DOCUMENT\r\n");
    start();
    type("NEW");
    {
        FileSizeLimit full(8);
        press(KEY_F3);
    }
    EXPECT_EQ(m.read_file("DOC.TXT"), "OLD DOCUMENT\r\n");
    EXPECT_EQ(names(), std::vector<std::string>{"DOC.TXT"});
    EXPECT_EQ(status_text(58, 10), "Not saved!");
    EXPECT_EQ(status_text(20, 7), "F3:Save");
    EXPECT_EQ(attr(rows() - 1, 20), 0x70);
    press(KEY_F3);
    EXPECT_EQ(m.read_file("DOC.TXT"), "OLNEWOCUMENT\r\n");
    EXPECT_EQ(status_text(58, 17), std::string(17, ' '));
    EXPECT_EQ(document_save(), 0);
}

TEST_F(DocumentFiles, AFileThatCannotBeReplacedIsLeftAlone) {
    start();
    type("NEW");
    press(KEY_F1);
    std::filesystem::create_directory(path("DOC.TXT"));  // the name is taken by a directory
    EXPECT_EQ(document_save(), -1);
    EXPECT_TRUE(std::filesystem::is_directory(path("DOC.TXT")));
    EXPECT_FALSE(m.file_exists("DOC.$$$"));
    EXPECT_EQ(status_text(58, 10), "Not saved!");
    EXPECT_EQ(attr(rows() - 1, 20), 0x70);
    std::filesystem::remove(path("DOC.TXT"));

    // A read-only file (when the user cannot write it) is not replaced either.
    m.write_file("DOC.TXT", "READ ONLY\r\n");
    std::filesystem::permissions(path("DOC.TXT"), std::filesystem::perms::owner_read);
    if (geteuid() != 0) {
        EXPECT_EQ(document_save(), -1);
        EXPECT_EQ(m.read_file("DOC.TXT"), "READ ONLY\r\n");
    }
    std::filesystem::permissions(path("DOC.TXT"), std::filesystem::perms::owner_all);
}

TEST_F(DocumentFiles, SaveKeepsTheSpellingOfAnExistingFile) {
    m.write_file("doc.txt", "OLD\r\n");
    start();
    type("X");
    press(KEY_F3);
    EXPECT_TRUE(std::filesystem::exists(path("doc.txt")));
    EXPECT_FALSE(std::filesystem::exists(path("DOC.TXT")));
    EXPECT_EQ(m.read_file("doc.txt"), "OLX\r\n");
}

}  // namespace
