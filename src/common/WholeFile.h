#pragma once
// Reading a whole file that comes from outside, bounded: a file larger than
// its caller allows is not read at all.

#include <QByteArray>
#include <QString>

#include <optional>

namespace olvo {

enum class FileReadError { None, NotFound, TooLarge };
// The whole file when it exists and is at most maxSize bytes.
std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 maxSize, FileReadError* error = nullptr);

} // namespace olvo
