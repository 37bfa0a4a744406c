#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdint>

/// What tests read of their own process from /proc/self.

/// The descriptors this process holds open.
int OpenDescriptorCount();
/// The same, each as "number -> what it is", for telling which one is extra.
QStringList OpenDescriptors();
/// A size line of /proc/self/status ("VmRSS:", "VmHWM:", "VmSize:" ...) in bytes; -1 when absent.
int64_t StatusBytes(const QByteArray& key);
