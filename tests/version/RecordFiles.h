#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Version records made by the build's own generator and attached to real files, the way the
// program gets its record; failures are reported with qWarning and an empty result.

/// A description whose every value differs from the others, so a value read from the wrong
/// place shows. Built from its three parts, which rows may leave out or edit.
extern const QString kFixedPart;
extern const QString kStringTable;
extern const QString kTranslation;
QString BaseDescription();

/// The name of the section that carries a record.
QString RecordSection();

/// The probe: a program that shows the 20 values of its TVersionInfo, one "Name=value" a line.
QString ProbePath();
QString GeneratorPath();

/// The raw record the generator writes for `description`.
std::optional<QByteArray> GenerateRecord(const QString& description);

/// Copies `source` (by default the probe, which has no record) to `target` with `record`
/// attached as the record section.
bool AttachRecord(const QByteArray& record, const QString& target, const QString& source = ProbePath());

/// The bytes of `file`'s record section, taken out by objcopy rather than by our own reader.
std::optional<QByteArray> ExtractRecord(const QString& file);

/// Runs a program to its end within a few seconds; its standard output, or nothing on failure.
std::optional<QByteArray> RunProgram(const QString& program, const QStringList& arguments);

/// Where the header of the record node keyed `key` starts, or -1.
qsizetype NodeOffset(const QByteArray& record, const QString& key);
void PatchWord(QByteArray& bytes, qsizetype at, quint16 word);
