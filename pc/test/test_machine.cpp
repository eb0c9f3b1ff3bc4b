/*
 * Runs a program against virtual time, so nothing here waits on the real clock. Both ways time
 * moves, a bus cycle and an idle, first step the clock, adding any scripted hiccup that is due,
 * and then hand over the keys whose time has come. That same delivery step enforces the time
 * limit, so a program that keeps running is ended by an exception thrown out of whichever call
 * moved the clock.
 */
#include "pc/test/test_machine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pc {

TestMachine::TestMachine(const MachineConfig& config) : Machine(config) {
    // The machine's files live in memory where the system has a memory file system: tests and
    // fuzz targets open and write thousands of files a second.
    char in_memory[] = "/dev/shm/morz-test-XXXXXX";
    char on_disk[] = "/tmp/morz-test-XXXXXX";
    // mkdtemp writes the chosen name into its argument, so the templates are writable arrays.
    if (mkdtemp(in_memory)) {
        dir_ = in_memory;
    } else if (mkdtemp(on_disk)) {
        dir_ = on_disk;
    } else {
        throw std::runtime_error("cannot make a temporary directory");
    }
    pit().set_phase(Pit::clocks_at(midnight_ns_));
}

TestMachine::~TestMachine() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(dir_, ec);
}

void TestMachine::set_time_of_day(uint64_t ns_since_midnight) {
    midnight_ns_ = ns_since_midnight;
    pit().set_phase(Pit::clocks_at(midnight_ns_));
}

// Takes the first match in list order, not the earliest, and one per call: with {5000, 200} and
// {3000, 100} listed, a call at 6000 returns 200 and the next returns 100.
uint64_t TestMachine::take_due(std::vector<Hiccup>& list, uint64_t t_ns) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->t_ns > t_ns) continue;
        uint64_t ns = it->ns;
        list.erase(it);
        return ns;
    }
    return 0;
}

void TestMachine::bus_cycle() {
    clock_.set_step_bound(std::max(bus_cycle_ns, EmulatedClock::kStepBoundNs));
    clock_.step(clock_.host() + bus_cycle_ns + host_delay_ns + take_due(stalls_, now_ns()));
    deliver_keys();
}

void TestMachine::advance(uint64_t ns) {
    uint64_t end = clock_.idle(ns);
    uint64_t woke = std::max(end, clock_.host());
    clock_.woke(woke + take_due(late_wakeups_, end));
    deliver_keys();
}

void TestMachine::deliver_keys() {
    uint64_t t_ns = now_ns();
    if (t_ns > time_limit_ns) throw MachineStopped{"time limit"};
    while (!script_.empty() && script_.front().t_ns <= t_ns) {
        keyboard().push(script_.front().word, script_.front().shift);
        script_.pop_front();
    }
}

void TestMachine::key_at(uint64_t t_ns, uint16_t word, uint8_t shift) {
    ScriptedKey k{t_ns, word, shift};
    // upper_bound places a key after those with an equal time, so keys for the same moment are
    // typed in the order they were scripted.
    auto pos = std::upper_bound(script_.begin(), script_.end(), k,
                                [](const ScriptedKey& a, const ScriptedKey& b) { return a.t_ns < b.t_ns; });
    script_.insert(pos, k);
    deliver_keys();
}

void TestMachine::wait_for_key() {
    if (script_.empty()) throw MachineStopped{"waiting for a key"};
    // The max keeps the unsigned difference from wrapping when the key's time has already passed;
    // the wait is then 0.
    advance(std::max<uint64_t>(script_.front().t_ns, now_ns()) - now_ns());
}

const char* TestMachine::env_get(const char* name) {
    auto it = env_.find(name);
    return it == env_.end() ? nullptr : it->second.c_str();
}

void TestMachine::sound_port_written(uint16_t port, uint8_t value, uint64_t t_ns) {
    if (audio) audio->post(port, value, t_ns);
}

void TestMachine::port_written(uint16_t port, uint8_t value) {
    if (port == 0x43 && value == 0x00) {
        ++counter0_latches;
        return;
    }
    port_log.push_back({now_ns(), port, value});
}

void TestMachine::write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
}

std::string TestMachine::read_file(const std::string& name) const {
    // A missing file reads as an empty string; file_exists tells the two apart.
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TestMachine::file_exists(const std::string& name) const {
    return std::filesystem::exists(dir_ + "/" + name);
}

}  // namespace pc
