// Shows what TVersionInfo read from this program's own file, one "Name=value" a line in the
// order the values are declared.

#include "VersionInfo.h"

#include <QTextStream>

// Creates no application object, so the record is read without one. The exit code is 0 whatever
// the values are: RunProgram reports success even then, and a test has to compare the lines
// themselves.
int main() {
    const TVersionInfo info(nullptr);
    QTextStream out(stdout);
    // Values go out as they are, without escaping, so one that held a line break would spread over
    // two lines.
    const auto text = [&out](const char* name, const QString& value) { out << name << '=' << value << '\n'; };
    const auto flag = [&out](const char* name, bool value) {
        out << name << '=' << (value ? "true" : "false") << '\n';
    };
    text("Signature", info.Signature());
    text("MajorVersion", info.MajorVersion());
    text("MinorVersion", info.MinorVersion());
    text("ReleaseNumber", info.ReleaseNumber());
    text("BuildNumber", info.BuildNumber());
    text("FileDescription", info.FileDescription());
    text("FileVersion", info.FileVersion());
    text("InternalName", info.InternalName());
    text("LegalCopyright", info.LegalCopyright());
    text("ProductDescription", info.ProductDescription());
    text("CompanyName", info.CompanyName());
    text("LegalTrademarks", info.LegalTrademarks());
    text("OriginalFileName", info.OriginalFileName());
    text("ProductName", info.ProductName());
    text("Comments", info.Comments());
    text("ProductVersion", info.ProductVersion());
    // The sixteen texts are done; the four flags follow as the words true and false.
    flag("DebugFlag", info.DebugFlag());
    flag("PreReleaseFlag", info.PreReleaseFlag());
    flag("PrivateBuildFlag", info.PrivateBuildFlag());
    flag("SpecialBuildFlag", info.SpecialBuildFlag());
    // The stream writes out its buffer when it is destroyed on return.
    return 0;
}
