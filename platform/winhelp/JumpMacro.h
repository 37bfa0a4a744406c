#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A hotspot macro that only moves to a topic: JumpId/JI (file, context), PopupId/PI (file, context)
/// and JumpContents/JC (file). Anything else, or several macros, is not one.
struct TJumpMacro {
    enum class TKind { Jump, Popup, Contents } kind = TKind::Jump;
    std::string file;
    std::string context;
};

std::optional<TJumpMacro> ParseJumpMacro(std::string_view macro);
