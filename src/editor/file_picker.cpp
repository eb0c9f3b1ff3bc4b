#include "src/editor/file_picker.h"

#include <cstdlib>
#include <cstring>

#include "pc/pc.h"
#include "src/screen/keyboard.h"
#include "src/screen/screen.h"
#include "src/screen/windows.h"

FilePicker file_picker;

namespace {

constexpr uint8_t ATTR_SELECTED = ATTR_REVERSE;
constexpr uint8_t ORDINARY_FILES = 0;  // no hidden, system or directory entries
constexpr int16_t WINDOW_ROW = 6;
constexpr int16_t WINDOW_COL = 1;
constexpr int16_t LIST_TOP = 7;        // screen rows 7 to 14 hold the visible names
constexpr int16_t LIST_BOTTOM = LIST_TOP + FILE_PICKER_ROWS - 1;
constexpr int16_t LIST_LEFT = 3;
constexpr int16_t LIST_RIGHT = 14;
constexpr uint32_t IDLE_POLL_NS = 1000000;  // 1 ms between empty key polls

// Names too long for a slot are not DOS names; they are left out of the count and the list
// alike, so no name is cut.
bool fits(const pc::FindData& fd) { return std::strlen(fd.name) < size_t(FILE_NAME_SIZE); }

// The first (or, with found set, the next) name that fits; 0 when one was found.
int find_fitting(const char* pattern, pc::FindData& fd, bool found) {
    int r = found ? pc::find_next(fd) : pc::find_first(pattern, fd, ORDINARY_FILES);
    while (r == 0 && !fits(fd)) r = pc::find_next(fd);
    return r;
}

const char* name_at(const char* list, int16_t index) { return list + (index - 1) * FILE_NAME_SIZE; }

void put_name(const char* list, int16_t index, int16_t vis, uint8_t attr) {
    screen_put_text(int16_t(vis + LIST_TOP - 1), LIST_LEFT, name_at(list, index), attr);
}

}  // namespace

int16_t file_picker_create() {
    int16_t win = window_create(17, 10);
    window_clear(win, ATTR_NORMAL);
    window_draw_frame(win, 0, 0, 9, 16, ATTR_NORMAL);
    window_put_text(win, 0, 1, "FileName", ATTR_NORMAL);
    file_picker.file_picker_window = win;
    return win;
}

int16_t file_picker_run(char* dest, const char* pattern) {
    window_show(file_picker.file_picker_window, WINDOW_ROW, WINDOW_COL);
    int16_t n = count_matching_files(pattern);
    int16_t result = n == -1 ? 0 : file_picker_list(dest, pattern, n);
    window_hide(file_picker.file_picker_window);
    return result;
}

int16_t count_matching_files(const char* pattern) {
    pc::FindData fd{};
    if (find_fitting(pattern, fd, false) != 0) {
        pc::find_close(fd);
        return -1;
    }
    int16_t count = 1;
    while (count < INT16_MAX && find_fitting(pattern, fd, true) == 0) ++count;
    pc::find_close(fd);
    return count;
}

int16_t file_picker_list(char* dest, const char* pattern, int16_t count) {
    if (count <= 0) return 0;
    auto* list = static_cast<char*>(std::calloc(size_t(count), size_t(FILE_NAME_SIZE)));
    if (!list) return 0;

    // The directory may have changed since it was counted: never more than count names.
    pc::FindData fd{};
    int16_t filled = 0;
    for (int r = find_fitting(pattern, fd, false); r == 0 && filled < count; r = find_fitting(pattern, fd, true))
        std::memcpy(list + filled++ * FILE_NAME_SIZE, fd.name, std::strlen(fd.name) + 1);
    pc::find_close(fd);

    for (int16_t k = 1; k <= count && k <= FILE_PICKER_ROWS; ++k) put_name(list, k, k, ATTR_NORMAL);
    int16_t sel = 1;
    int16_t vis = 1;
    put_name(list, sel, vis, ATTR_SELECTED);

    int16_t result = 0;
    for (;;) {
        uint16_t k = poll_key();
        if (k == KEY_NONE) {
            pc::idle(IDLE_POLL_NS);  // nothing to do until a key comes: let the processor rest
            continue;
        }
        if (k == KEY_ENTER) {
            std::strcpy(dest, name_at(list, sel));
            result = -1;
            break;
        }
        if (k == KEY_ESC) break;
        if (k == KEY_UP && sel > 1) {
            put_name(list, sel, vis, ATTR_NORMAL);
            if (vis == 1)
                screen_scroll(LIST_TOP, LIST_LEFT, LIST_BOTTOM, LIST_RIGHT, -1, ATTR_NORMAL);
            else
                --vis;
            --sel;
            put_name(list, sel, vis, ATTR_SELECTED);
        } else if (k == KEY_DOWN && sel < count) {
            put_name(list, sel, vis, ATTR_NORMAL);
            if (vis == FILE_PICKER_ROWS)
                screen_scroll(LIST_TOP, LIST_LEFT, LIST_BOTTOM, LIST_RIGHT, 1, ATTR_NORMAL);
            else
                ++vis;
            ++sel;
            put_name(list, sel, vis, ATTR_SELECTED);
        }
    }
    std::free(list);
    return result;
}
