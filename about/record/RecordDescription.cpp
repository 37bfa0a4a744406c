/*
 * Parses the text description of a version record into a TRecordDescription. The entry function
 * cuts the text into lines and feeds them in order to a TParser, which remembers the latest header
 * and routes each entry to the fixed part, the newest string table or the translation list. The
 * helpers convert values strictly and throw on malformed input. The line loop catches that error
 * and throws it again with the line number in front.
 */
#include "RecordDescription.h"

#include <charconv>
#include <stdexcept>
#include <tuple>

namespace {

// The result is a view into the argument, so it lives only as long as the original text. Dropping
// "\r" lets files with CR LF line ends parse like those with LF.
std::string_view Trim(std::string_view s) {
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

std::runtime_error Mistake(std::string_view what, std::string_view text) {
    return std::runtime_error(std::string(what) + ": \"" + std::string(text) + "\"");
}

/// How many continuation bytes follow a UTF-8 lead byte; -1 for a byte that cannot lead.
int ContinuationBytes(unsigned char lead) {
    if (lead < 0x80) return 0;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms.
    if (lead < 0xC2) return -1;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    return lead < 0xF5 ? 3 : -1;
}

// Decodes one code point per round and throws on malformed input instead of substituting a
// character. The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC.
std::u16string Utf16(std::string_view utf8) {
    constexpr unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
    // The smallest code point that needs each number of continuation bytes; both tables are
    // indexed by that number.
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    std::u16string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at++]);
        const int extra = ContinuationBytes(lead);
        if (extra < 0 || utf8.size() - at < static_cast<std::size_t>(extra)) throw Mistake("not UTF-8", utf8);
        char32_t c = lead & kLeadBits[extra];
        for (int i = 0; i < extra; ++i) {
            const auto next = static_cast<unsigned char>(utf8[at++]);
            if ((next & 0xC0) != 0x80) throw Mistake("not UTF-8", utf8);
            c = c << 6 | (next & 0x3F);
        }
        // Catches what the byte checks let through: E0 80 80 is well formed byte by byte but
        // decodes to 0, below the 0x800 that three bytes require.
        if (c < kLeast[extra] || c >= 0x110000 || (c >= 0xD800 && c <= 0xDFFF))
            throw Mistake("not UTF-8", utf8);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which
            // splits into 0xD83D and 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::uint32_t Number(std::string_view text, int base, std::uint32_t max) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops quietly at the first character it can't use, so the end check is what
    // rejects "12x", or "0x1F" in base 16.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > max)
        throw Mistake("not a number", text);
    return value;
}

/// "a.b.c.d" as the two words of a version: (a << 16 | b, c << 16 | d).
std::pair<DWORD, DWORD> Version(std::string_view text) {
    DWORD parts[4] = {};
    std::string_view rest = text;
    for (int i = 0; i < 4; ++i) {
        // The last part takes everything left, so "1.2.3.4.5" hands "4.5" to Number, which rejects
        // it.
        const auto dot = i < 3 ? rest.find('.') : rest.size();
        if (dot == std::string_view::npos) throw Mistake("not a version a.b.c.d", text);
        parts[i] = Number(rest.substr(0, dot), 10, 0xFFFF);
        // After the last part dot + 1 lies past the end, where substr would throw; the min keeps
        // the start in range.
        rest = rest.substr(std::min(dot + 1, rest.size()));
    }
    return {parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
}

struct THexField {
    std::string_view name;
    DWORD VS_FIXEDFILEINFO::*field;
};
constexpr THexField kHexFields[] = {
    {"Signature", &VS_FIXEDFILEINFO::dwSignature},
    {"StrucVersion", &VS_FIXEDFILEINFO::dwStrucVersion},
    {"FileFlagsMask", &VS_FIXEDFILEINFO::dwFileFlagsMask},
    {"FileFlags", &VS_FIXEDFILEINFO::dwFileFlags},
    {"FileOS", &VS_FIXEDFILEINFO::dwFileOS},
    {"FileType", &VS_FIXEDFILEINFO::dwFileType},
    {"FileSubtype", &VS_FIXEDFILEINFO::dwFileSubtype},
};

struct TVersionField {
    std::string_view name;
    DWORD VS_FIXEDFILEINFO::*high;
    DWORD VS_FIXEDFILEINFO::*low;
};
constexpr TVersionField kVersionFields[] = {
    {"FileVersion", &VS_FIXEDFILEINFO::dwFileVersionMS, &VS_FIXEDFILEINFO::dwFileVersionLS},
    {"ProductVersion", &VS_FIXEDFILEINFO::dwProductVersionMS, &VS_FIXEDFILEINFO::dwProductVersionLS},
};

// Finds the field by its exact, case-sensitive name. A key given twice keeps the later value.
void SetFixed(VS_FIXEDFILEINFO& fixed, std::string_view key, std::string_view value) {
    for (const THexField& hex : kHexFields) {
        if (key != hex.name) continue;
        fixed.*hex.field = Number(value, 16, 0xFFFFFFFF);
        return;
    }
    for (const TVersionField& version : kVersionFields) {
        if (key != version.name) continue;
        std::tie(fixed.*version.high, fixed.*version.low) = Version(value);
        return;
    }
    throw Mistake("no such field of the fixed part", key);
}

std::vector<std::uint16_t> Translation(std::string_view text) {
    std::vector<std::uint16_t> words;
    for (std::string_view rest = Trim(text); !rest.empty();) {
        const auto space = rest.find(' ');
        words.push_back(static_cast<std::uint16_t>(Number(rest.substr(0, space), 16, 0xFFFF)));
        // Trim swallows repeated spaces, so no empty word reaches Number. "0409 04E4" gives 0x0409
        // and 0x04E4.
        rest = space == std::string_view::npos ? std::string_view{} : Trim(rest.substr(space));
    }
    return words;
}

/// Collects the description while its lines come in; knows which header it is under.
class TParser {
public:
    void Line(std::string_view line) {
        line = Trim(line);
        if (line.empty() || line.front() == '#') return;
        if (line.front() == '[' && line.back() == ']') return Header(Trim(line.substr(1, line.size() - 2)));
        // Only the first "=" splits the line, so a value may itself contain "=" and may also be
        // empty.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) throw Mistake("expected key = value", line);
        Entry(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }

    TRecordDescription description;

private:
    enum class TPlace { None, Fixed, Strings, Var };

    void Header(std::string_view header) {
        if (header == "Fixed") {
            if (description.fixed) throw Mistake("repeated header", header);
            description.fixed.emplace();
            place_ = TPlace::Fixed;
        } else if (header.starts_with("StringFileInfo ")) {
            // 15 is the length of the prefix with its space. The header is already trimmed, so a
            // table name always follows; a bare [StringFileInfo] ends up as an unknown header.
            // Each such header opens a new table, even under a repeated name.
            description.stringTables.push_back({Utf16(Trim(header.substr(15))), {}});
            place_ = TPlace::Strings;
        } else if (header == "VarFileInfo") {
            if (description.translation) throw Mistake("repeated header", header);
            // Engaged even if no Translation line follows, so the header alone yields an empty
            // list, not an absent one.
            description.translation.emplace();
            place_ = TPlace::Var;
        } else {
            throw Mistake("unknown header", header);
        }
    }

    void Entry(std::string_view key, std::string_view value) {
        switch (place_) {
        case TPlace::Fixed:
            // The dereference holds because place_ becomes Fixed only after Header has filled the
            // optional.
            SetFixed(*description.fixed, key, value);
            break;
        case TPlace::Strings:
            description.stringTables.back().strings.emplace_back(Utf16(key), Utf16(value));
            break;
        case TPlace::Var:
            if (key != "Translation") throw Mistake("VarFileInfo holds only Translation", key);
            *description.translation = Translation(value);
            break;
        case TPlace::None:
            throw Mistake("entry before any header", key);
        }
    }

    TPlace place_ = TPlace::None;
};

} // namespace

TRecordDescription ParseRecordDescription(std::string_view text) {
    TParser parser;
    int number = 1;
    // Blank and comment lines are counted too, so the number matches what an editor shows. A final
    // newline adds no extra line.
    for (std::string_view rest = text; !rest.empty(); ++number) {
        const auto newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
        try {
            parser.Line(line);
        } catch (const std::runtime_error& mistake) {
            throw std::runtime_error("line " + std::to_string(number) + ": " + mistake.what());
        }
    }
    // A member isn't moved implicitly on return, so without the move the tables would be copied.
    return std::move(parser.description);
}
