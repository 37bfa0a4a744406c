#pragma once

#include <QObject>
#include <QString>

/// The values read from a version record. Texts start empty and flags false; the reader fills
/// whatever the record holds.
struct TVersionValues {
    QString Signature;
    QString MajorVersion;
    QString MinorVersion;
    QString ReleaseNumber;
    QString BuildNumber;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString ProductDescription;
    QString CompanyName;
    QString LegalTrademarks;
    QString OriginalFileName;
    QString ProductName;
    QString Comments;
    QString ProductVersion;
    bool DebugFlag = false;
    bool PreReleaseFlag = false;
    bool PrivateBuildFlag = false;
    bool SpecialBuildFlag = false;
};

/// Reads the running program's own version record once, when it is created, and keeps what it
/// found for the rest of its life. A missing or unreadable record is not an error: the values then
/// stay in their initial state. The owner destroys the component.
class TVersionInfo : public QObject {
    Q_OBJECT
public:
    explicit TVersionInfo(QObject* AOwner);

    const QString& Signature() const { return values_.Signature; }
    const QString& MajorVersion() const { return values_.MajorVersion; }
    const QString& MinorVersion() const { return values_.MinorVersion; }
    const QString& ReleaseNumber() const { return values_.ReleaseNumber; }
    const QString& BuildNumber() const { return values_.BuildNumber; }
    const QString& FileDescription() const { return values_.FileDescription; }
    const QString& FileVersion() const { return values_.FileVersion; }
    const QString& InternalName() const { return values_.InternalName; }
    const QString& LegalCopyright() const { return values_.LegalCopyright; }
    const QString& ProductDescription() const { return values_.ProductDescription; }
    const QString& CompanyName() const { return values_.CompanyName; }
    const QString& LegalTrademarks() const { return values_.LegalTrademarks; }
    const QString& OriginalFileName() const { return values_.OriginalFileName; }
    const QString& ProductName() const { return values_.ProductName; }
    const QString& Comments() const { return values_.Comments; }
    const QString& ProductVersion() const { return values_.ProductVersion; }
    bool DebugFlag() const { return values_.DebugFlag; }
    bool PreReleaseFlag() const { return values_.PreReleaseFlag; }
    bool PrivateBuildFlag() const { return values_.PrivateBuildFlag; }
    bool SpecialBuildFlag() const { return values_.SpecialBuildFlag; }

protected:
    /// For components shown with values of another record (the About window's tests).
    TVersionInfo(QObject* AOwner, TVersionValues values) : QObject(AOwner), values_(std::move(values)) {}

private:
    TVersionValues values_;
};
