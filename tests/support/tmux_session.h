// The real program in a terminal: a tmux server of its own runs one shell line in a pane, and
// the test types keys into it and reads the screen back.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

std::string shell_output(const std::string& command);  // its standard output
std::string file_text(const std::string& path);
std::vector<std::string> text_lines(const std::string& text);

// Why tmux cannot be used here, or "" when it can (installed first when missing and root).
std::string tmux_problem();
// Why the trainer cannot be run in tmux here (tmux, or the trainer not built), or "".
std::string tmux_trainer_problem();
// The text without the line ends and blanks at its end.
std::string trimmed(std::string text);
// The first of the commands that is not installed, as a reason, or "".
std::string missing_command(std::initializer_list<const char*> commands);

class TmuxSession {
public:
    // Runs program_line (a shell line without single quotes, "@DIR@" standing for the session's
    // directory) in a pane of cols x rows, with escape-time 10 and extra tmux options. Its standard error goes to the file "stderr", its
    // exit status to "status"; the terminal modes before and after it to "before" and "after".
    TmuxSession(int cols, int rows, std::string program_line, const std::string& options = "");
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    std::string tmux(const std::string& args);
    std::string capture(bool escapes = false);
    void keys(const std::string& keys);                 // one send-keys call
    void keys_one_by_one(const std::string& keys, int pause_ms = 60);  // blank-separated names
    bool wait_for(const std::function<bool(const std::string&)>& pred, int seconds = 10);
    bool wait_shows(const std::string& text, int seconds = 10);
    bool wait_exit(int seconds = 10);                   // the program ended and "after" is written
    std::string file(const std::string& name) const;    // a file of the session's directory
    const std::string& dir() const { return dir_; }     // a temporary directory, removed at the end

private:
    std::string dir_;
    std::string socket_;
};
