/*
 * Opens the file, checks its reported size and then reads it with a hard cap, reporting the
 * failure reason through the optional out-parameter.
 */
#include "common/WholeFile.h"

#include <QFile>

namespace olvo {

std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 maxSize, FileReadError* error)
{
    QFile file(path);
    auto fail = [error](FileReadError e) {
        if (error) {
            *error = e;
        }
        return std::nullopt;
    };
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(FileReadError::NotFound);
    }
    if (file.size() > maxSize) {
        return fail(FileReadError::TooLarge);
    }
    // Reading one byte past the limit catches a file that grew after the size check, instead of
    // returning it cut short.
    QByteArray bytes = file.read(maxSize + 1);
    if (bytes.size() > maxSize) {
        return fail(FileReadError::TooLarge);
    }
    if (error) {
        *error = FileReadError::None;
    }
    return bytes;
}

} // namespace olvo
