/*
 * Looks up the running program's own file, loads its version record into a temporary block and
 * copies the numbers, flags and texts found there into the component's values. The constructor
 * drives the two readers, which query the same block independently, so a record lacking its fixed
 * part can still supply texts. A failed size query or load ends the reading early and leaves the
 * initial values.
 */
#include "VersionInfo.h"

#include "VersionApi.h"

#include <cstring>
#include <vector>

namespace {

/// The string keys in the order they are read, each with the value it fills.
struct TStringKey {
    const char* key;
    QString TVersionValues::*value;
};
constexpr TStringKey kStringKeys[] = {
    {"FileDescription", &TVersionValues::FileDescription},
    {"FileVersion", &TVersionValues::FileVersion},
    {"InternalName", &TVersionValues::InternalName},
    {"LegalCopyright", &TVersionValues::LegalCopyright},
    {"ProductDescription", &TVersionValues::ProductDescription},
    {"ProductVersion", &TVersionValues::ProductVersion},
    {"CompanyName", &TVersionValues::CompanyName},
    {"LegalTrademarks", &TVersionValues::LegalTrademarks},
    {"OriginalFileName", &TVersionValues::OriginalFileName},
    {"ProductName", &TVersionValues::ProductName},
    {"Comments", &TVersionValues::Comments},
};

void ReadFixedPart(LPCVOID block, TVersionValues& values) {
    LPVOID found = nullptr;
    UINT length = 0;
    // A fixed part shorter than its structure counts as none: nothing is read past its end.
    if (!VerQueryValueA(block, "\\", &found, &length) || length < sizeof(VS_FIXEDFILEINFO)) return;
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, found, sizeof fixed);
    // Sixteen upper-case hex digits, padded with zeros: 0xFEEF04BD becomes "00000000FEEF04BD".
    values.Signature =
        QStringLiteral("%1").arg(quint64{fixed.dwSignature}, 16, 16, QLatin1Char('0')).toUpper();
    // Each 32-bit half packs two 16-bit numbers, the high word first: 0x00020005 gives major "2"
    // and minor "5".
    values.MajorVersion = QString::number(fixed.dwFileVersionMS >> 16);
    values.MinorVersion = QString::number(fixed.dwFileVersionMS & 0xFFFF);
    values.ReleaseNumber = QString::number(fixed.dwFileVersionLS >> 16);
    values.BuildNumber = QString::number(fixed.dwFileVersionLS & 0xFFFF);
    // A flag counts only if the mask marks its bit as valid.
    const DWORD flags = fixed.dwFileFlagsMask & fixed.dwFileFlags;
    values.DebugFlag = (flags & VS_FF_DEBUG) != 0;
    values.PreReleaseFlag = (flags & VS_FF_PRERELEASE) != 0;
    values.PrivateBuildFlag = (flags & VS_FF_PRIVATEBUILD) != 0;
    values.SpecialBuildFlag = (flags & VS_FF_SPECIALBUILD) != 0;
}

void ReadStrings(LPCVOID block, TVersionValues& values) {
    for (const TStringKey& key : kStringKeys) {
        // Only this one table is consulted; a key absent from it leaves its text empty.
        const QByteArray path = QByteArrayLiteral("\\StringFileInfo\\040904E4\\") + key.key;
        LPVOID found = nullptr;
        UINT length = 0;
        if (VerQueryValueA(block, path.constData(), &found, &length))
            values.*key.value = QString::fromUtf8(static_cast<const char*>(found));
    }
}

} // namespace

TVersionInfo::TVersionInfo(QObject* AOwner) : QObject(AOwner) {
    char path[PathBufferSize(MAX_PATH + 1)] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH + 1);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return;
    // The block goes with the vector, whichever way the reading ends.
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path, 0, size, block.data())) return;
    // Both readers copy what they keep, because the queried pointers lead into the block, which is
    // freed when the constructor returns.
    ReadFixedPart(block.data(), values_);
    ReadStrings(block.data(), values_);
}
