// The printer of the real machine, chosen by MORZ_PRINTER: the system's print spooler (unset or
// "lp": the bytes of a print run are collected and handed to lp on its standard input as one
// job once no byte has come for a pause, or when the program ends), a file ("file:PATH": bytes
// appended as they come; a symbolic link on the way is followed only as for the document, when
// it and its file are the user's or root's), or none ("none": the printer is off line).
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pc {

// The executable named name in the directories of path (a PATH value; unset: "/bin:/usr/bin"),
// as the shell would find it; empty entries (the current directory) are not searched.
// Empty when there is none.
std::string find_on_path(const char* name, const char* path);

// MORZ_PRINTER: true for unset, "lp", "none" and "file:" with a path.
bool printer_setting_valid(const char* setting);

class HostPrinter {
public:
    static constexpr uint8_t READY = 0x90;      // not busy, selected
    static constexpr uint8_t OFF_LINE = 0x80;   // not busy, not selected
    static constexpr uint8_t IO_ERROR = 0x88;   // not busy, I/O error

    // setting: the value of MORZ_PRINTER (nullptr when unset); path: the PATH lp is found in;
    // pause: how long the spooler waits after the last byte before the job goes to lp.
    HostPrinter(const char* setting, const char* path,
                std::chrono::milliseconds pause = std::chrono::milliseconds(1000));
    ~HostPrinter();  // a job still collected goes to lp now; waits until lp has it
    HostPrinter(const HostPrinter&) = delete;
    HostPrinter& operator=(const HostPrinter&) = delete;

    // The status byte of int 17h. A byte the file did not take, or a job lp refused, is
    // reported once as an I/O error by the next reading.
    uint8_t status();
    // Prints a byte; the status after it: an I/O error when the file did not take it (which
    // the next reading reports as well), else ready. It takes nothing of what status reports.
    uint8_t put(uint8_t c);

private:
    enum class Mode { spooler, file, none };
    void run_spooler();
    bool send_job(const std::vector<uint8_t>& job);

    Mode mode_ = Mode::none;
    std::string target_;  // the lp executable, or the file's path
    std::chrono::milliseconds pause_;
    int fd_ = -1;  // the file, once open
    std::atomic<bool> failed_{false};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<uint8_t> job_;
    std::chrono::steady_clock::time_point last_byte_{};
    bool stopping_ = false;
    std::thread spooler_;
};

}  // namespace pc
