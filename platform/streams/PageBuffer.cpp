#include "PageBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace {

int64_t SmallPage() {
    static const int64_t size = ::sysconf(_SC_PAGESIZE);
    return size;
}

int64_t RoundUp(int64_t size, int64_t unit) {
    return (size + unit - 1) / unit * unit;
}

/// The capacity a buffer of `size` bytes gets: whole huge pages from kHugePage on, whole small pages
/// below; at least one page, so that even an empty buffer has an address.
int64_t CapacityFor(int64_t size) {
    const int64_t unit = size >= TPageBuffer::kHugePage ? TPageBuffer::kHugePage : SmallPage();
    return RoundUp(std::max<int64_t>(size, 1), unit);
}

/// `capacity` bytes (a multiple of kHugePage) at an address aligned to kHugePage: a huge page can
/// only back an aligned range, so a larger range is mapped and its unaligned ends given back.
char* MapAligned(int64_t capacity) {
    const int64_t slack = TPageBuffer::kHugePage;
    void* mapped = ::mmap(nullptr, static_cast<size_t>(capacity + slack), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    char* start = static_cast<char*>(mapped);
    char* aligned = reinterpret_cast<char*>(RoundUp(reinterpret_cast<intptr_t>(start), slack));
    if (aligned > start) ::munmap(start, static_cast<size_t>(aligned - start));
    char* end = aligned + capacity;
    if (start + capacity + slack > end) ::munmap(end, static_cast<size_t>(start + capacity + slack - end));
    // Advice only: where the kernel gives no huge pages, the buffer works in small ones.
    ::madvise(aligned, static_cast<size_t>(capacity), MADV_HUGEPAGE);
    return aligned;
}

char* MapSmall(int64_t capacity) {
    void* mapped = ::mmap(nullptr, static_cast<size_t>(capacity), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return mapped == MAP_FAILED ? nullptr : static_cast<char*>(mapped);
}

} // namespace

std::atomic<int64_t> TPageBuffer::mapped_{0};

TPageBuffer::TPageBuffer(int64_t size) : capacity_(CapacityFor(size)) {
    data_ = capacity_ >= kHugePage ? MapAligned(capacity_) : MapSmall(capacity_);
    if (!data_) capacity_ = 0;
    mapped_ += capacity_;
}

int64_t TPageBuffer::BytesMapped() {
    return mapped_;
}

TPageBuffer& TPageBuffer::operator=(TPageBuffer&& other) noexcept {
    Unmap();
    data_ = std::exchange(other.data_, nullptr);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

bool TPageBuffer::Fits(int64_t size) const {
    return Valid() && capacity_ == CapacityFor(size);
}

int64_t TPageBuffer::FaultIn(int64_t offset, int64_t bytes) {
    const int64_t end = std::min(offset + std::max<int64_t>(bytes, 0), capacity_);
    // The kernel fills the range in one call where it can (Linux 5.14); else one write a page.
    if (offset < end &&
        ::madvise(data_ + offset, static_cast<size_t>(end - offset), MADV_POPULATE_WRITE) != 0)
        for (int64_t page = offset; page < end; page += SmallPage())
            data_[page] = 0;
    return std::max(offset, end);
}

void TPageBuffer::Shrink(int64_t bytes) {
    const int64_t piece = std::min(RoundUp(bytes, SmallPage()), capacity_);
    if (piece == capacity_) return Unmap();
    capacity_ -= piece;
    mapped_ -= piece;
    ::munmap(data_ + capacity_, static_cast<size_t>(piece));
}

void TPageBuffer::Unmap() {
    if (data_) ::munmap(data_, static_cast<size_t>(capacity_));
    mapped_ -= capacity_;
    data_ = nullptr;
    capacity_ = 0;
}
