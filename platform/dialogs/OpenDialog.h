#pragma once

#include <QFlags>
#include <QObject>
#include <QString>

class QWidget;

enum TOpenOption {
    ofHideReadOnly = 0x1,  // no read-only check box; Qt's dialog never has one
    ofFileMustExist = 0x2, // only an existing file is accepted; another name is refused, the dialog stays
    ofEnableSizing = 0x4,  // the dialog can be resized
};
Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenOptions)

/// The open-file dialog component: keeps the chosen file's full path between runs. Qt's own dialog
/// widget is used rather than the desktop's, so it looks and behaves the same on every desktop.
class TOpenDialog : public QObject {
    Q_OBJECT
public:
    /// The longest path the dialog hands back; its name buffer holds 260 characters with the terminator.
    static constexpr int maxPath = 259;
    /// Descriptors free that the dialog needs: it opens 5 and more for a moment (its threads'
    /// wake-ups, the folder's watch, the icon and file-type caches). Measured from an idle program: it
    /// worked with 7 free; with 5 a thread it starts found no descriptor for its wake-ups and ended the
    /// program, and with 1 or 2 it waited for ever, the window frozen.
    static constexpr int kDescriptorsNeeded = 7;

    /// The dialog opens over `owner`'s window; `owner` also owns the component.
    explicit TOpenDialog(QWidget* owner = nullptr);

    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions options) { options_ = options; }
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }

    /// Shows the dialog modally, all files listed and FileName preselected in its folder. True when
    /// the user chose a file, FileName then holding its full path; false when the dialog was
    /// cancelled or the path is longer than maxPath, FileName unchanged. Raises Exception, saying so,
    /// without showing anything when fewer than kDescriptorsNeeded descriptors are free.
    bool Execute();

private:
    QWidget* Owner() const;

    TOpenOptions options_;
    QString fileName_;
};
