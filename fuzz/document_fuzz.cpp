// libFuzzer target for document files: any file loads, is saved, and what was saved loads and
// saves again to the same bytes (a fixed point); every saved line is at most 79 bytes with a
// CR LF end; the save leaves no scratch file beside the document.
#include <algorithm>
#include <string>

#include "fuzz/fuzz_machine.h"
#include "src/editor/document_files.h"
#include "src/editor/editor_step.h"
#include "src/editor/editor_view.h"
#include "src/shared/editor_state.h"
#include "src/shared/line_store.h"

namespace {

std::string load_and_save() {
    fuzz::fresh_start_keeping_files(true);
    editor_step(1);  // the editor's first call reads the document
    editor_flush_view();
    fuzz::check(document_save() == 0, "the save succeeds");
    return fuzz::machine().read_file("DOC.TXT");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    pc::TestMachine& m = fuzz::machine();
    fuzz::fresh_start();  // the files cleared; each load below starts the trainer afresh
    m.write_file("DOC.TXT", std::string(reinterpret_cast<const char*>(data), size));
    // The lines a load takes: those ended by a line feed before any Ctrl+Z, up to the limit.
    long lines = 0;
    for (size_t i = 0; i < size && data[i] != 0x1A; ++i) lines += data[i] == '\n';
    lines = std::min<long>(lines, XMS_DOCUMENT_LINES + 1);
    std::string first = load_and_save();
    fuzz::check(editor.last_line == std::max<long>(lines, 1) - 1, "the load takes every whole line");
    fuzz::check(std::count(first.begin(), first.end(), '\n') == std::max<long>(lines, 1), "the save writes every line");
    size_t start = 0;
    while (start < first.size()) {
        size_t end = first.find("\r\n", start);
        fuzz::check(end != std::string::npos, "every line ends with CR LF");
        fuzz::check(end - start <= 79, "a line holds at most 79 cells");
        fuzz::check(first.find('\n', start) == end + 1, "no line feed inside a line");
        start = end + 2;
    }
    std::string second = load_and_save();
    fuzz::check(second == first, "load and save is a fixed point");
    for (const std::string& name : fuzz::directory_names())
        fuzz::check(name == "DOC.TXT" || name == "DOC.BAK", "no scratch file is left");
    return 0;
}
