/*
 * Measures the process itself: heap, resident memory, descriptors, main stack and broken pipes. A
 * TMark holds the descriptors and heap of one moment; BackAt polls until the process has returned
 * to it, and ChangeSince words what still differs. Both go through ProgramDescriptors and
 * HeapInUse, so they compare like with like.
 */
#include "Figures.h"

#include "BufferRecycler.h"
#include "PageBuffer.h"

#include <QFile>
#include <QTest>

#include <malloc.h>
#include <signal.h>

#include <atomic>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; g++ ships the runtime without its interface headers.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Atomic because a signal handler may interrupt any thread, and a lock is not allowed there.
std::atomic<int> brokenPipes{0};

void OnBrokenPipe(int) {
    brokenPipes.fetch_add(1, std::memory_order_relaxed);
}

int64_t AllocatorInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    // glibc counts large blocks that it maps separately in hblkhd, not in uordblks, so the sum
    // covers both.
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<int64_t>(heap.uordblks + heap.hblkhd);
#endif
}

} // namespace

void Figure(const QByteArray& name, double value, const char* unit) {
    std::printf("FIGURE %-44s %14.3f %s\n", name.constData(), value, unit);
    // Flushing at once keeps the figure even if the process dies later.
    std::fflush(stdout);
}

int64_t HeapInUse() {
    // A buffer kept for the next load is no copy any connection holds; it goes back within seconds.
    const int64_t copies = TPageBuffer::BytesMapped() - TBufferRecycler::Instance().HeldBytes();
    return AllocatorInUse() + copies;
}

int64_t ResidentBytes() {
    return StatusBytes("VmRSS:");
}

int64_t PeakResidentBytes() {
    return StatusBytes("VmHWM:");
}

QStringList ProgramDescriptors() {
    QStringList descriptors = OpenDescriptors();
    descriptors.removeIf(
        [](const QString& entry) { return entry.endsWith(QStringLiteral("anon_inode:[eventfd]")); });
    return descriptors;
}

// Entries are compared as whole strings, so one whose text changed appears twice: with + as it is
// now and with - as it was.
QString DescriptorChange(const QStringList& before) {
    const QStringList now = ProgramDescriptors();
    QStringList change;
    for (const QString& entry : now)
        if (!before.contains(entry)) change << QStringLiteral("+ ") + entry;
    for (const QString& entry : before)
        if (!now.contains(entry)) change << QStringLiteral("- ") + entry;
    return change.join(QStringLiteral("; "));
}

bool BackAt(const TMark& mark, int timeoutMs) {
    // Only growth counts against the heap; one smaller than the mark passes. The descriptor lists
    // must match in order as well.
    return QTest::qWaitFor(
        [&] { return ProgramDescriptors() == mark.descriptors && HeapInUse() - mark.heap < kHeapSlack; },
        timeoutMs);
}

QString ChangeSince(const TMark& mark) {
    return QStringLiteral("descriptors [%1], heap %2 bytes more")
        .arg(DescriptorChange(mark.descriptors))
        .arg(HeapInUse() - mark.heap);
}

int64_t StackInUseHere() {
    // Read once, as the upper end of the mapping stays put. In a line starting 7ffc1000-7ffc3000,
    // the text between the dash and the first blank is 7ffc3000, parsed as hex.
    static const uintptr_t top = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly)) return uintptr_t{0};
        for (QByteArray line = maps.readLine(); !line.isEmpty(); line = maps.readLine())
            if (line.trimmed().endsWith("[stack]"))
                return static_cast<uintptr_t>(
                    line.mid(line.indexOf('-') + 1, line.indexOf(' ') - line.indexOf('-') - 1)
                        .toULongLong(nullptr, 16));
        return uintptr_t{0};
    }();
    // The stack grows downwards, so the distance from its top to this frame is what is in use.
    return static_cast<int64_t>(top - reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
}

void CountBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = OnBrokenPipe;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

int BrokenPipes() {
    return brokenPipes.load(std::memory_order_relaxed);
}
