// Where the sound server's audio thread runs. Each block the server's audio thread wakes the
// device thread and waits for its block: with both on one processor the hand-off needs no call
// across processors, which on a virtual machine costs more than the rendering itself.
#pragma once
#include <sys/types.h>

#include <string>

namespace pc::audio {

// The process at the other end of this process's connection to the Unix socket at path (the
// sound server), or 0 when there is none or it cannot be told.
pid_t socket_peer_pid(const std::string& path);
// The processor the busiest real-time thread of process pid last ran on (the server's audio
// thread), or -1 when it has none or its threads cannot be read.
int realtime_thread_cpu(pid_t pid);

}  // namespace pc::audio
