/*
 * Times three ways of getting through the same file: a load into a fresh buffer, a load straight
 * after it, and a `cat` child process. The buffer recycler is emptied before the first load and
 * after the second, so neither an earlier measurement nor this one leaves a buffer behind to alter
 * the next.
 */
#include "LoadCost.h"

#include "BufferRecycler.h"
#include "MemoryStream.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Includes starting the child and waiting for its exit. The result is 0 when it could not be
// started.
double CatSeconds(const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> arguments{const_cast<char*>("cat"), const_cast<char*>(path.c_str()), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t cat = 0;
    const bool spawned = ::posix_spawnp(&cat, "cat", &actions, nullptr, arguments.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return 0;
    ::waitpid(cat, nullptr, 0);
    return SecondsSince(start);
}

double LoadSeconds(const std::string& path) {
    const Clock::time_point start = Clock::now();
    TMemoryStream copy;
    copy.LoadFromFile(QString::fromStdString(path));
    // Read before `copy` is destroyed, so releasing the buffer is not counted.
    return SecondsSince(start);
}

} // namespace

TLoadCost MeasureLoadCost(const std::string& path, bool catFirst) {
    TLoadCost cost;
    if (catFirst) cost.cat = CatSeconds(path);
    TBufferRecycler::Instance().FreeAll();
    cost.fresh = LoadSeconds(path);
    cost.reused = LoadSeconds(path); // the first copy's buffer is kept: no loop runs here to free it
    TBufferRecycler::Instance().FreeAll();
    if (!catFirst) cost.cat = CatSeconds(path);
    return cost;
}
