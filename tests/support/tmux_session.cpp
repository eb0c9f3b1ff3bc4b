/*
 * Runs a program in a private tmux server, so that tests can send it keys and read its screen. A
 * session keeps its configuration and the program's results in a temporary directory, where the
 * pane's shell writes them and file() reads them. The waiting functions poll, as nothing signals a
 * change. The functions that name a problem return an empty string when there is none.
 */
#include "tests/support/tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Returns standard output only, so a command that wants its errors seen must redirect them. An
// empty result may also mean that the command could not be started.
std::string shell_output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) lines.push_back(line);
    return lines;
}

std::string tmux_problem() {
    // A static local, so the installation and the probe run once in a process and later calls get
    // the same answer.
    static const std::string problem = [] {
        if (std::system("tmux -V >/dev/null 2>&1") != 0 && geteuid() == 0)
            std::system("DEBIAN_FRONTEND=noninteractive apt-get install -y -qq tmux >/dev/null 2>&1 || "
                        "(apt-get update -qq >/dev/null 2>&1 && DEBIAN_FRONTEND=noninteractive "
                        "apt-get install -y -qq tmux >/dev/null 2>&1)");
        if (std::system("tmux -V >/dev/null 2>&1") != 0)
            return std::string("tmux is not installed and cannot be installed here (not root, or no apt-get)");
        // Having the command is not enough: a server must really start. The process number keeps
        // the probe's socket apart from that of another test process.
        std::string sock = "morz-probe-" + std::to_string(getpid());
        int rc = std::system(("tmux -L " + sock + " -f /dev/null new-session -d -s probe 'sleep 2' >/dev/null 2>&1").c_str());
        std::system(("tmux -L " + sock + " kill-server >/dev/null 2>&1").c_str());
        if (rc != 0) return std::string("tmux is installed but cannot start a server here");
        return std::string();
    }();
    return problem;
}

std::string tmux_trainer_problem() {
    std::string why = tmux_problem();
    if (why.empty() && access(MORZ_BINARY, X_OK) != 0) why = std::string("the trainer is not built at ") + MORZ_BINARY;
    return why;
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

std::string missing_command(std::initializer_list<const char*> commands) {
    for (const char* c : commands) {
        if (std::system((std::string("command -v ") + c + " >/dev/null 2>&1").c_str()) != 0)
            return std::string(c) + " is not installed";
    }
    return "";
}

TmuxSession::TmuxSession(int cols, int rows, std::string program_line, const std::string& options) {
    // Together with the process number this gives each session its own socket, so sessions can
    // live side by side.
    static int count = 0;
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char tmpl[] = "/tmp/morz-tmux-XXXXXX";
    dir_ = mkdtemp(tmpl);
    for (size_t at; (at = program_line.find("@DIR@")) != std::string::npos;) program_line.replace(at, 5, dir_);
    socket_ = "morz-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // tmux reads it.
    std::ofstream(dir_ + "/tmux.conf") << "set -s escape-time 10\n" << options;
    // The backslash keeps the outer shell from expanding $? too early. "after" is written last, so
    // once it has content "status" is complete. The sleep keeps the pane open for captures after
    // the program ends. The line goes inside single quotes, so program_line must not contain any.
    std::string inner = "stty -g > " + dir_ + "/before; " + program_line + " 2>" + dir_ + "/stderr; echo \\$? > " +
                        dir_ + "/status; stty -g > " + dir_ + "/after; sleep 600";
    tmux("new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " -s t \"sh -c '" + inner +
         "'\"");
}

TmuxSession::~TmuxSession() {
    // The server goes first, as its pane may still be writing into the directory.
    tmux("kill-server");
    std::system(("rm -rf " + dir_).c_str());
}

std::string TmuxSession::tmux(const std::string& args) {
    // A UTF-8 locale for the server and its pane whatever the caller's is (the program draws in
    // the locale's character set); a test that wants another sets it on its program line.
    return shell_output("LC_ALL=C.UTF-8 tmux -L " + socket_ + " -f " + dir_ + "/tmux.conf " + args + " 2>&1");
}

std::string TmuxSession::capture(bool escapes) {
    return tmux(std::string("capture-pane -p -t t") + (escapes ? " -e" : ""));
}

void TmuxSession::keys(const std::string& k) { tmux("send-keys -t t " + k); }

// Key names are separated by blanks; the pause lets the program react to each key before the next.
void TmuxSession::keys_one_by_one(const std::string& k, int pause_ms) {
    std::stringstream ss(k);
    std::string key;
    while (ss >> key) {
        keys(key);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
    }
}

bool TmuxSession::wait_for(const std::function<bool(const std::string&)>& pred, int seconds) {
    // Twenty looks a second: 3 seconds give 60 tries, and the time the captures take comes on top.
    for (int i = 0; i < seconds * 20; ++i) {
        if (pred(capture())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool TmuxSession::wait_shows(const std::string& text, int seconds) {
    return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; }, seconds);
}

bool TmuxSession::wait_exit(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        // A file that does not exist yet reads as empty, so this waits for the shell's last record
        // and not for the program's own output.
        if (!file("after").empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string TmuxSession::file(const std::string& name) const { return file_text(dir_ + "/" + name); }
