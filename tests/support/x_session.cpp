/*
 * Runs a program on a private X server and turns its window's pixels back into text. The
 * constructor starts both in the background and leaves their process ids in the session's
 * directory, where the destructor finds them. Typing and screenshots need the window's id, so they
 * look for the window on first use. A capture goes from an xwd dump through parse_xwd to an Image;
 * layout_of then places the 80-column grid on it and each cell's bitmap is looked up among the
 * font's glyphs. The waiting calls poll, either such captures or the status file.
 */
#include "tests/support/x_session.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "pc/terminal/cp437.h"
#include "pc/window/vga_font.h"
#include "tests/support/screen_check_picture.h"
#include "tests/support/tmux_session.h"

namespace {

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

uint32_t be32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 | uint32_t(uint8_t(d[at + 2])) << 8 |
           uint32_t(uint8_t(d[at + 3]));
}

// An XWD file of a 24- or 32-bit TrueColor window.
bool parse_xwd(const std::string& d, Image& img) {
    // The last header field read below ends at byte 79, so this check covers them all.
    if (d.size() < 100) return false;
    uint32_t header_size = be32(d, 0), width = be32(d, 16), height = be32(d, 20), byte_order = be32(d, 28);
    uint32_t bits_per_pixel = be32(d, 44), bytes_per_line = be32(d, 48);
    uint32_t red_mask = be32(d, 56), green_mask = be32(d, 60), blue_mask = be32(d, 64), ncolors = be32(d, 76);
    if (bits_per_pixel != 32) return false;
    // The pixels come after the header and a colour map of 12 bytes an entry: a header of 107
    // bytes and 256 colours put them at 107 + 3072 = 3179.
    size_t data = header_size + size_t(ncolors) * 12;
    if (d.size() < data + size_t(bytes_per_line) * height) return false;
    auto channel = [](uint32_t p, uint32_t mask) {
        // The mask's lowest set bit gives the shift: mask FF0000h shifts by 16, so pixel 123456h
        // has red 12h.
        int shift = __builtin_ctz(mask);
        return ((p & mask) >> shift) & 0xFF;
    };
    // The image is touched only after all checks have passed, so a rejected file leaves it as the
    // caller gave it.
    img.width = int(width);
    img.height = int(height);
    img.pixels.assign(size_t(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Rows are bytes_per_line apart, which may be more than width * 4 when they are
            // padded.
            size_t at = data + size_t(y) * bytes_per_line + size_t(x) * 4;
            uint32_t b0 = uint8_t(d[at]), b1 = uint8_t(d[at + 1]), b2 = uint8_t(d[at + 2]), b3 = uint8_t(d[at + 3]);
            // Byte order 0 means the least significant byte comes first: 56 34 12 00 is pixel
            // 00123456h.
            uint32_t p = byte_order == 0 ? (b3 << 24 | b2 << 16 | b1 << 8 | b0) : (b0 << 24 | b1 << 16 | b2 << 8 | b3);
            img.pixels[size_t(y) * width + x] = channel(p, red_mask) << 16 | channel(p, green_mask) << 8 | channel(p, blue_mask);
        }
    return true;
}

// The byte of each glyph bitmap; the blanks read as a space.
const std::map<std::array<uint8_t, 16>, uint8_t>& glyph_bytes() {
    static const auto map = [] {
        std::map<std::array<uint8_t, 16>, uint8_t> m;
        for (int ch = 255; ch >= 0; --ch) {  // the lowest byte of a look-alike pair wins
            std::array<uint8_t, 16> bits{};
            for (int r = 0; r < 16; ++r) bits[size_t(r)] = pc::kVgaFont[ch][r];
            m[bits] = uint8_t(ch);
        }
        // This has to come after the loop, so that it replaces whichever byte took the empty
        // bitmap there.
        std::array<uint8_t, 16> blank{};
        m[blank] = ' ';
        return m;
    }();
    return map;
}

// The glyph a cell shows under the cursor, a band of rows all in ink: for each such band from
// the bottom up, the glyph that matches every row outside it (the one with the least ink in the
// band if several do); -1 when there is none.
int glyph_under_cursor(const std::array<uint8_t, 16>& bits) {
    // For a cursor in rows 14 and 15, last is 15 and first becomes 14; a glyph then has to match
    // in rows 0 to 13 only.
    for (int last = 15; last >= 0; --last) {
        if (bits[size_t(last)] != 0xFF) continue;
        int first = last;
        while (first > 0 && bits[size_t(first - 1)] == 0xFF) --first;
        int best = -1, best_ink = 1 << 30;
        for (int ch = 0; ch < 256; ++ch) {
            bool match = true;
            int ink = 0;
            for (int r = 0; r < 16 && match; ++r) {
                // The cursor hides what the glyph has in these rows, so they cannot rule it out;
                // their ink only ranks the candidates.
                if (r >= first && r <= last) ink += __builtin_popcount(pc::kVgaFont[ch][r]);
                else match = bits[size_t(r)] == pc::kVgaFont[ch][r];
            }
            // Strictly less, so of two glyphs with equal ink the lower byte stays.
            if (match && ink < best_ink) {
                best = ch;
                best_ink = ink;
            }
        }
        if (best >= 0) return best;
        // The loop's own step then moves to the row above this band. Going on matters when the
        // lowest full row belongs to the glyph itself and the cursor is higher up.
        last = first;
    }
    return -1;
}

// A cell's pixels as a bitmap of those in colour ink, or false when a font pixel is not one
// colour throughout its square.
bool cell_bits(const Image& img, const ScreenLayout& l, int row, int col, uint32_t ink, std::array<uint8_t, 16>& bits) {
    for (int y = 0; y < 16; ++y) {
        uint8_t b = 0;
        for (int x = 0; x < 8; ++x) {
            // At scale 2, font pixel x 5, y 2 of the cell in row 1, column 3 starts at left + 58,
            // top + 36.
            int px = l.left + (col * 8 + x) * l.scale, py = l.top + (row * 16 + y) * l.scale;
            uint32_t c = img.at(px, py);
            for (int sy = 0; sy < l.scale; ++sy)
                for (int sx = 0; sx < l.scale; ++sx)
                    if (img.at(px + sx, py + sy) != c) return false;
            // The leftmost pixel is the top bit, as in the font's rows: x 0 sets 80h, x 7 sets
            // 01h.
            if (c == ink) b |= uint8_t(0x80 >> x);
        }
        bits[size_t(y)] = b;
    }
    return true;
}

// xdotool's name for a key as tmux names it.
std::string xdotool_key(const std::string& k) {
    static const std::map<std::string, std::string> names = {
        {"Enter", "Return"}, {"BSpace", "BackSpace"}, {"BTab", "shift+Tab"}, {"Space", "space"},
        {"PgUp", "Prior"},   {"PgDn", "Next"},        {"PPage", "Prior"},    {"NPage", "Next"},
        {"IC", "Insert"},    {"DC", "Delete"},        {"/", "slash"},        {".", "period"},
        {",", "comma"},      {"=", "equal"},          {"?", "shift+slash"},  {"-", "minus"},
        {"+", "shift+equal"}, {"*", "shift+8"},       {" ", "space"},
    };
    // More than two characters are required, so that something is left after the prefix. The rest
    // is translated again, which lets modifiers stack: "C-M-x" becomes "ctrl+alt+x" and "M-Q"
    // becomes "alt+shift+q".
    if (k.size() > 2 && k[1] == '-' && (k[0] == 'C' || k[0] == 'M' || k[0] == 'S')) {
        std::string mod = k[0] == 'C' ? "ctrl+" : k[0] == 'M' ? "alt+" : "shift+";
        return mod + xdotool_key(k.substr(2));
    }
    if (k.size() == 1 && k[0] >= 'A' && k[0] <= 'Z') return "shift+" + std::string(1, char(k[0] + 32));
    auto it = names.find(k);
    // A name the table does not have, such as "F1" or "Up", goes to xdotool unchanged.
    return it == names.end() ? k : it->second;
}

}  // namespace

std::string x_problem() {
    // The check runs once per process; later calls return the same answer.
    static const std::string problem = [] {
        std::string why = missing_command({"Xvfb", "xdotool", "xwd"});
        return why;
    }();
    return problem;
}

ScreenLayout layout_of(const Image& shot, int rows) {
    ScreenLayout l;
    l.scale = std::max(1, shot.width / 640);
    if (rows == 0) {
        // The scale is chosen as if for 25 rows of 16 pixels, and the height then decides how many
        // rows there are: 1280x800 gives scale 2 and 25 rows, 640x480 gives scale 1 and 30.
        l.scale = std::max(1, std::min(shot.width / 640, shot.height / 400));
        rows = shot.height / (16 * l.scale);
    } else {
        // With the rows known, they must fit too: 50 rows in 1280x800 allow only scale 1, which
        // leaves 320 pixels on the left and none at the top.
        l.scale = std::max(1, std::min(shot.width / 640, shot.height / (rows * 16)));
    }
    l.rows = rows;
    l.left = (shot.width - 640 * l.scale) / 2;
    l.top = (shot.height - rows * 16 * l.scale) / 2;
    return l;
}

XSession::XSession(std::string program_line, int width, int height) {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char tmpl[] = "/tmp/morz-x-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // Each pass replaces one occurrence; the loop ends because the directory's name does not
    // contain the marker.
    for (size_t at; (at = program_line.find("@DIR@")) != std::string::npos;) program_line.replace(at, 5, dir_);
    // A display number no other server holds.
    for (int n = 50 + getpid() % 400;; ++n) {
        // Both the lock file and the socket must be absent. The search starts at a number taken
        // from the process id, 84 for process 1234, so that tests running side by side tend to
        // begin at different displays.
        if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) != 0 &&
            access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) != 0) {
            display_ = ":" + std::to_string(n);
            break;
        }
    }
    // setsid gives the server a process group of its own, which the destructor signals through the
    // id written here.
    run("setsid Xvfb " + display_ + " -screen 0 " + std::to_string(width) + "x" + std::to_string(height) +
        "x24 -nolisten tcp >" + dir_ + "/xvfb.log 2>&1 & echo $! > " + dir_ + "/xvfb.pid");
    // The program needs a server that already answers. After 200 tries, 50 ms apart, the session
    // goes on regardless, and a server that never came up shows later as window_open returning
    // false.
    for (int i = 0; i < 200 && !run("DISPLAY=" + display_ + " xdotool getdisplaygeometry >/dev/null 2>&1"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The shell writes the status only after the program has ended, and wait_exit relies on that.
    // The whole line is put between single quotes below, so program_line must not contain any.
    std::string inner = program_line + " 2>" + dir_ + "/stderr; echo $? > " + dir_ + "/status";
    run("cd " + dir_ + " && DISPLAY=" + display_ + " MORZ_SCREEN=window setsid sh -c '" + inner + "' >" + dir_ +
        "/stdout 2>&1 & echo $! > " + dir_ + "/program.pid");
}

XSession::~XSession() {
    auto pid = [&](const char* name) { return std::atoi(file(name).c_str()); };
    // The minus sign addresses the process group. An id of 0, which an empty file gives, has to be
    // passed over, since kill would then signal the test's own group.
    if (int p = pid("program.pid"); p > 0) kill(-p, SIGTERM);
    if (int p = pid("xvfb.pid"); p > 0) kill(-p, SIGTERM);
    // Leaves both a moment to end before their directory is removed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::system(("rm -rf " + dir_).c_str());
}

std::string trainer_window(const std::string& display, int seconds) {
    // With --sync the search itself waits for a matching window, and timeout puts the limit on it.
    // If several match, the first is taken.
    std::string id = shell_output("DISPLAY=" + display + " timeout " + std::to_string(seconds) +
                                  " xdotool search --sync --onlyvisible --name '^morz($|: )' 2>/dev/null | head -1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
}

bool XSession::window_open(int seconds) {
    std::string id = trainer_window(display_, seconds);
    if (id.empty()) return false;
    // Stored only on success, so after a failure the next call that needs the window searches
    // again.
    window_ = id;
    // xdotool types into the window that has the focus, so without this the keys could go
    // elsewhere.
    xdotool("windowfocus --sync " + window_);
    return true;
}

std::string XSession::title() {
    std::string name = shell_output("DISPLAY=" + display_ + " xdotool getwindowname " + window_ + " 2>/dev/null");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

void XSession::xdotool(const std::string& args) {
    run("DISPLAY=" + display_ + " xdotool " + args + " >/dev/null 2>&1");
}

Image window_screenshot(const std::string& display, const std::string& window, const std::string& path) {
    Image img;
    // The redirection empties the file first, so a failed dump cannot bring back an earlier
    // picture. The image then stays 0 x 0, which screen_text reads as "".
    run("DISPLAY=" + display + " xwd -silent -id " + window + " > " + path + " 2>/dev/null");
    parse_xwd(file_text(path), img);
    return img;
}

Image XSession::screenshot() {
    if (window_.empty() && !window_open()) return Image{};
    return window_screenshot(display_, window_, dir_ + "/shot.xwd");
}

std::string XSession::capture() { return screen_text(screenshot()); }

std::string screen_text(const Image& img) {
    if (img.width < 640) return "";
    ScreenLayout l = layout_of(img);
    const auto& glyphs = glyph_bytes();
    std::string out;
    for (int row = 0; row < l.rows; ++row) {
        std::string line;
        for (int col = 0; col < 80; ++col) {
            // The background is the colour most of the cell has; failing that, the other one.
            std::map<uint32_t, int> count;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 8; ++x) ++count[img.at(l.left + (col * 8 + x) * l.scale, l.top + (row * 16 + y) * l.scale)];
            std::vector<std::pair<int, uint32_t>> by_count;
            for (auto [c, n] : count) by_count.push_back({n, c});
            // Most frequent colour first, so index 0 is the likely background and index 1 the
            // likely ink.
            std::sort(by_count.rbegin(), by_count.rend());
            // Stays "?" when the cell has three or more colours or no glyph fits; a cell of one
            // colour reads as a space, whatever the colour.
            std::string cell = "?";
            if (by_count.size() == 1) cell = " ";
            if (by_count.size() == 2) {
                // The second turn swaps the roles for glyphs that fill more than half of their
                // cell: with 80 of the 128 pixels in ink, the ink is at index 0.
                for (int ink_index : {1, 0}) {
                    std::array<uint8_t, 16> bits{};
                    // Whether the squares are uniform does not depend on the ink, so the other
                    // colour would fail as well.
                    if (!cell_bits(img, l, row, col, by_count[size_t(ink_index)].second, bits)) break;
                    auto it = glyphs.find(bits);
                    if (it != glyphs.end()) {
                        cell = pc::cp437_utf8(it->second);
                        break;
                    }
                    int under_cursor = glyph_under_cursor(bits);
                    if (under_cursor >= 0) {
                        cell = pc::cp437_utf8(under_cursor);
                        break;
                    }
                }
            }
            line += cell;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}

// Each key in turn; modifiers are held a moment around their key, as a hand holds them, so
// that the shift flags the program reads with the key are still those of the key.
void XSession::keys_one_by_one(const std::string& k, int pause_ms) {
    std::stringstream ss(k);
    std::string key, chain;
    char pause[16];
    std::snprintf(pause, sizeof pause, "%.3f", pause_ms / 1000.0);
    while (ss >> key) {
        std::string name = xdotool_key(key);
        size_t plus = name.rfind('+');
        // Splits at the last plus: "ctrl+alt+x" holds "ctrl+alt" around "x". At a pause of 60 ms,
        // "C-x" adds "keydown ctrl sleep 0.03 key x sleep 0.03 keyup ctrl sleep 0.060".
        if (plus == std::string::npos || plus + 1 == name.size()) {
            chain += " key " + name;
        } else {
            std::string mods = name.substr(0, plus);
            chain += " keydown " + mods + " sleep 0.03 key " + name.substr(plus + 1) + " sleep 0.03 keyup " + mods;
        }
        chain += std::string(" sleep ") + pause;
    }
    // An empty key list returns before any wait for the window. Otherwise all keys go into one
    // xdotool call, which keeps the pauses itself.
    if (chain.empty() || (window_.empty() && !window_open())) return;
    xdotool(chain);
}

bool XSession::wait_for(const std::function<bool(const std::string&)>& pred, int seconds) {
    // The time a capture takes comes on top of the pauses, so the wait can last longer than
    // seconds. With 0 seconds the screen is not looked at and the result is false.
    for (int i = 0; i < seconds * 10; ++i) {
        if (pred(capture())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool XSession::wait_shows(const std::string& text, int seconds) {
    return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; }, seconds);
}

bool XSession::wait_exit(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (!file("status").empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string XSession::file(const std::string& name) const { return file_text(dir_ + "/" + name); }
