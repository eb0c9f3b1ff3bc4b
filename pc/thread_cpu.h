// Keeping a thread to one processor, and letting it go again. The processors the process had at
// its start are remembered, so that a thread that was kept to one, or that such a thread
// started, can go back to all of them.
#pragma once

namespace pc {

// Once at start, before any thread keeps to one processor.
void remember_process_cpus();
// The calling thread runs on cpu only from now on; false where that is not allowed (it then
// keeps the processors it had).
bool keep_thread_to_cpu(int cpu);
// The calling thread runs on any of the process's processors again.
void release_thread_cpus();

}  // namespace pc
