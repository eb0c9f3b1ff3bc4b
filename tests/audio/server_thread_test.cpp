// The sound server's audio thread found through the socket this process is connected to, and
// the renders kept to its processor.
#include "pc/audio/server_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/audio/device_output.h"

namespace {

// A stand-in server: a child process listening on a Unix socket, its one thread real-time and
// kept to rt_cpu unless that is -1. The child makes system calls only, as a child forked from a
// process with threads must.
class FakeServer {
public:
    FakeServer(const std::string& path, int rt_cpu) : path_(path) {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            char answer = 'y';
            int s = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
            if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 4) != 0) answer = 'f';
            if (answer == 'y' && rt_cpu >= 0) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(rt_cpu, &set);
                sched_param p{};
                p.sched_priority = 1;
                if (sched_setaffinity(0, sizeof set, &set) != 0 || sched_setscheduler(0, SCHED_RR, &p) != 0) answer = 'n';
            }
            if (write(ready[1], &answer, 1) != 1) _exit(1);
            for (;;) pause();
        }
        close(ready[1]);
        if (pid_ < 0 || read(ready[0], &answer_, 1) != 1) answer_ = 'f';
        close(ready[0]);
    }
    ~FakeServer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        unlink(path_.c_str());
    }
    pid_t pid() const { return pid_; }
    bool listening() const { return answer_ != 'f'; }
    bool realtime_allowed() const { return answer_ == 'y'; }

private:
    std::string path_;
    pid_t pid_ = -1;
    char answer_ = 'f';
};

// A client's connection to the socket at path; -1 if it cannot connect.
int connect_to(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

// The last processor this process may run on: not the one a test runs on by chance.
int last_cpu() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    int last = -1;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) last = c;
    return CPU_COUNT(&set) < 2 ? -1 : last;
}

class ServerThread : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/morz-server-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { rmdir(dir.c_str()); }
    std::string dir;
};

TEST_F(ServerThread, ThePeerOfTheConnectionIsFoundByTheSocketsPath) {
    std::string path = dir + "/server", other = dir + "/other";
    FakeServer server(path, -1), elsewhere(other, -1);
    ASSERT_TRUE(server.listening() && elsewhere.listening());
    EXPECT_EQ(pc::audio::socket_peer_pid(path), 0);  // not connected yet
    int fd = connect_to(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(pc::audio::socket_peer_pid(path), server.pid());
    EXPECT_EQ(pc::audio::socket_peer_pid(other), 0);
    EXPECT_EQ(pc::audio::socket_peer_pid(""), 0);
    close(fd);
}

TEST_F(ServerThread, TheRealtimeThreadsProcessorOrNone) {
    int cpu = last_cpu();
    if (cpu < 0) GTEST_SKIP() << "one processor only";
    FakeServer plain(dir + "/plain", -1), realtime(dir + "/rt", cpu);
    ASSERT_TRUE(plain.listening() && realtime.listening());
    if (!realtime.realtime_allowed()) GTEST_SKIP() << "real-time scheduling not allowed here";
    EXPECT_EQ(pc::audio::realtime_thread_cpu(realtime.pid()), cpu);
    EXPECT_EQ(pc::audio::realtime_thread_cpu(plain.pid()), -1);
    EXPECT_EQ(pc::audio::realtime_thread_cpu(0), -1);
}

// A device whose renders come from a thread of its own every millisecond, connected to a server
// at path.
class FakeDevice : public pc::audio::DeviceOutput {
public:
    explicit FakeDevice(std::string path)
        : DeviceOutput([] { return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()); }, {}),
          path_(std::move(path)) {}
    ~FakeDevice() override { close_device(); }
    bool open() { return start(); }
    std::string describe() const override { return "fake"; }
    // The processors the render thread may run on, as its latest render found them.
    cpu_set_t render_cpus() const {
        std::lock_guard<std::mutex> lock(mu_);
        return cpus_;
    }

protected:
    bool open_device(int& block) override {
        block = pc::audio::kDeviceBlockFrames;
        fd_ = connect_to(path_);
        if (fd_ < 0) return false;
        running_ = true;
        thread_ = std::thread([this] {
            std::vector<float> stereo(2 * pc::audio::kDeviceBlockFrames);
            while (running_) {
                render_block(stereo.data(), pc::audio::kDeviceBlockFrames);
                cpu_set_t set;
                CPU_ZERO(&set);
                pthread_getaffinity_np(pthread_self(), sizeof set, &set);
                {
                    std::lock_guard<std::mutex> lock(mu_);
                    cpus_ = set;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        return true;
    }
    void close_device() override {
        running_ = false;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    std::string server_socket() const override { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    std::atomic<bool> running_{false};
    std::thread thread_;
    mutable std::mutex mu_;
    cpu_set_t cpus_{};
};

TEST_F(ServerThread, RendersKeepToTheProcessorOfTheServersAudioThread) {
    int cpu = last_cpu();
    if (cpu < 0) GTEST_SKIP() << "one processor only";
    std::string path = dir + "/server";
    FakeServer server(path, cpu);
    ASSERT_TRUE(server.listening());
    if (!server.realtime_allowed()) GTEST_SKIP() << "real-time scheduling not allowed here";
    FakeDevice device(path);
    ASSERT_TRUE(device.open());
    auto kept = [&] {
        cpu_set_t set = device.render_cpus();
        return CPU_COUNT(&set) == 1 && CPU_ISSET(cpu, &set);
    };
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(kept());  // nothing looked up yet
    device.follow_server(1);
    for (int i = 0; i < 200 && !kept(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(kept());
}

}  // namespace
