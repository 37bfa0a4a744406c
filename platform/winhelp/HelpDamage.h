#pragma once

#include <stdexcept>
#include <string>

/// Raised inside the reader when the file's bytes contradict themselves; THelpFile turns it into
/// its refusal. The text says what is wrong, in words for the user.
class THelpDamage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline void Require(bool condition, const char* whatIsWrong) {
    if (!condition) throw THelpDamage(whatIsWrong);
}
