#pragma once

/// Counts one level of nesting while it lives; every pump and modal loop holds one around its loop.
/// The count sits here, below the application object and the boxes, so that a box counts its loop
/// without knowing the application object, which shows boxes itself.
class TNestingLevel {
public:
    TNestingLevel() { ++depth_; }
    ~TNestingLevel() { --depth_; }
    TNestingLevel(const TNestingLevel&) = delete;
    TNestingLevel& operator=(const TNestingLevel&) = delete;

    /// The levels open now on the GUI thread, the only one that pumps.
    static int Depth() { return depth_; }

private:
    static inline int depth_ = 0;
};
