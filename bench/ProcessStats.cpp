/*
 * Reads CPU time, memory and context switches of a process from its files under /proc. Most
 * figures are looked up by key through StatusValue, while CPU time is picked by position from the
 * single line of `stat`. The peak can be restarted, which PeakRssDuring uses to limit it to one
 * transfer.
 */
#include "ProcessStats.h"

#include "KernelFile.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string ProcPath(pid_t pid, const std::string& name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

/// The number after `key` in a "Key: value" file such as /proc/PID/status; 0 when it is missing.
int64_t StatusValue(const std::string& path, const std::string& key) {
    return TKernelFile(path.c_str()).Value(key).value_or(0);
}

} // namespace

double ProcessCpuSeconds(pid_t pid) {
    std::ifstream file(ProcPath(pid, "stat"));
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold blanks: the fields are counted after its end.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    // After the name come fields 3 to 13, eleven in all; the next two are user and system time in
    // clock ticks.
    for (int skipped = 0; skipped < 11; ++skipped)
        fields >> field; // state ... cmajflt
    long long user = 0, system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

int64_t RssBytes(pid_t pid) {
    // The kernel gives this value in kB, hence the factor.
    return StatusValue(ProcPath(pid, "status"), "VmRSS:") * 1024;
}

int64_t PeakRssBytes(pid_t pid) {
    return StatusValue(ProcPath(pid, "status"), "VmHWM:") * 1024;
}

bool ResetPeakRss(pid_t pid) {
    std::ofstream clear(ProcPath(pid, "clear_refs"));
    // Writing 5 resets the peak. The flush makes the write happen now, so that a refusal shows in
    // the stream's state.
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

int64_t PeakRssDuring(pid_t pid, const std::function<void()>& transfer) {
    ResetPeakRss(pid);
    transfer();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return PeakRssBytes(pid);
}

int64_t MainThreadContextSwitches(pid_t pid) {
    // The main thread's id equals the process id.
    const std::string status = ProcPath(pid, "task/" + std::to_string(pid) + "/status");
    return StatusValue(status, "voluntary_ctxt_switches:") +
           StatusValue(status, "nonvoluntary_ctxt_switches:");
}
