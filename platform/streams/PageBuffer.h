#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

/// Anonymous memory in a mapping of its own, in huge pages where the kernel gives them. A large
/// buffer filled by one read is dominated by its page faults, each handing out a zeroed page: in
/// 2 MiB pages there are 512 times fewer, and giving the buffer back unmaps as few page-table
/// entries, so that a load costs little more than the read and a release almost nothing.
/// Move-only; unmaps what it holds when destroyed.
class TPageBuffer {
public:
    static constexpr int64_t kHugePage = 2 << 20;

    TPageBuffer() = default;
    /// At least `size` bytes, untouched (no page is resident before it is written); invalid when
    /// the kernel refuses the mapping. Buffers below kHugePage stay in small pages, so that a small
    /// file does not take a whole huge page.
    explicit TPageBuffer(int64_t size);
    TPageBuffer(TPageBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), capacity_(std::exchange(other.capacity_, 0)) {}
    TPageBuffer& operator=(TPageBuffer&& other) noexcept;
    ~TPageBuffer() { Unmap(); }

    bool Valid() const { return data_ != nullptr; }
    char* Data() const { return data_; }
    int64_t Capacity() const { return capacity_; }
    /// Whether a buffer for `size` bytes would have this capacity, so that this one can stand in for it.
    bool Fits(int64_t size) const;

    /// The capacity of every buffer of this process alive now: memory apart from the heap's count.
    static int64_t BytesMapped();

    /// Faults in the pages of up to `bytes` from `offset` on, so that a read into them later finds
    /// them there; returns the end of what is faulted in now.
    int64_t FaultIn(int64_t offset, int64_t bytes);

    /// Gives up to `bytes` at the end back to the kernel, in whole pages; what is left stays valid.
    /// Freeing a large buffer this way, a piece at a time, never keeps the thread for long.
    void Shrink(int64_t bytes);

private:
    void Unmap();

    static std::atomic<int64_t> mapped_;
    char* data_ = nullptr;
    int64_t capacity_ = 0;
};
