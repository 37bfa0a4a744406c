/*
 * Recognises macros that do nothing but move to a topic. ParseJumpMacro splits the text at its
 * first parenthesis, has Arguments cut up what lies between that and the final one, and then
 * matches the lowercased name together with the argument count. Text that fails a step gives
 * nothing, so a caller can tell a plain jump from other macros.
 */
#include "JumpMacro.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 0x7F may have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

/// An argument as written: quoted with "..." or `...', or bare.
std::string Unquoted(std::string_view argument) {
    argument = Trimmed(argument);
    if (argument.size() >= 2 && ((argument.front() == '"' && argument.back() == '"') ||
                                 (argument.front() == '`' && argument.back() == '\'')))
        argument = argument.substr(1, argument.size() - 2);
    return std::string(argument);
}

// Splits at commas outside quotes. An empty list still yields one empty argument.
std::optional<std::vector<std::string>> Arguments(std::string_view list) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i <= list.size(); ++i) {
        // One step past the end, a made-up comma closes the last argument. An open quote swallows
        // it, which the check after the loop catches.
        const char c = i < list.size() ? list[i] : ',';
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '`') {
            // A backquote is closed by an apostrophe, a double quote by its like.
            quote = c == '"' ? '"' : '\'';
        } else if (c == ',' || c == ';' || c == '(' || c == ')') {
            if (c != ',') return std::nullopt; // a second macro or a nested call
            arguments.push_back(Unquoted(list.substr(start, i - start)));
            start = i + 1;
        }
    }
    if (quote != 0) return std::nullopt;
    return arguments;
}

} // namespace

std::optional<TJumpMacro> ParseJumpMacro(std::string_view macro) {
    macro = Trimmed(macro);
    const std::size_t open = macro.find('(');
    // Finding a parenthesis proves the text is not empty, so back() may be called.
    if (open == std::string_view::npos || macro.back() != ')') return std::nullopt;
    const std::string name = Lower(Trimmed(macro.substr(0, open)));
    // Drops both outer parentheses: "JI(a,b)" has size 7 and `open` 2, so three characters from 3
    // give "a,b".
    const auto arguments = Arguments(macro.substr(open + 1, macro.size() - open - 2));
    if (!arguments) return std::nullopt;
    if ((name == "jumpcontents" || name == "jc") && arguments->size() == 1)
        return TJumpMacro{TJumpMacro::TKind::Contents, (*arguments)[0], {}};
    const bool jump = name == "jumpid" || name == "ji";
    const bool popup = name == "popupid" || name == "pi";
    if ((jump || popup) && arguments->size() == 2)
        return TJumpMacro{jump ? TJumpMacro::TKind::Jump : TJumpMacro::TKind::Popup, (*arguments)[0],
                          (*arguments)[1]};
    return std::nullopt;
}
