#pragma once
// The backup of one device (".bck"): its settings, its current program and
// that program's FIRs as the program's image holds them, then its 32 stored
// programs with their FIRs as read from the device, each marked when it is
// protected. Little-endian, field by field; every block is packed with the
// packing object and preceded by the highest index of its packed bytes and
// of its plain bytes (32-bit each).
//
// One writer and one reader: the reader checks the whole file (format word
// against the model, every block's indexes and bytes, the work records and
// their taps, nothing after the last program) before anything is used.

#include "device/DeviceImages.h"
#include "device/DeviceSettings.h"
#include "device/DeviceWorkRecord.h"
#include "device/ParameterRecord.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace olvo {

constexpr int kBackupPrograms = 32;
// The format word is the model code plus this.
constexpr int kBackupFormatOffset = 39;
constexpr int kBackupReservedBlockSize = 28672;
// A whole backup is under 2 MB; anything much larger is no backup.
constexpr qint64 kBackupMaxFileSize = 8 * 1024 * 1024;

constexpr int16_t BackupFormatWord(int modelCode) { return static_cast<int16_t>(modelCode + kBackupFormatOffset); }

struct BackupProgram {
    bool protectedMark = false;
    ParameterImage image{};
    // The slot's FIR taps, and at the slot's index its name.
    DeviceWorkRecord work;
};

struct BackupFile {
    int16_t formatWord = 0;
    bool currentProtected = false;
    ImageBlock system{};  // settings at 0..191, the current program at 192..2111, zeros after
    DeviceWorkRecord work;  // the device's own: the current program's FIR taps among others
    std::array<BackupProgram, kBackupPrograms> programs;

    DeviceSettings Settings() const;
    ParameterImage CurrentProgram() const;
};

QByteArray WriteBackupFile(const BackupFile& file);

enum class BackupReadError {
    None,
    Unreadable,  // missing, unreadable or far too large
    WrongModel,  // a backup of another model, or no backup at all
    Truncated,   // it ends before its last program does
    Damaged,     // a block of the wrong size, a tap that is no tap, bytes after the end
};

struct BackupReadResult {
    std::unique_ptr<BackupFile> file;  // set only when the whole file is sound
    BackupReadError error = BackupReadError::None;
};

BackupReadResult ReadBackupFile(const QByteArray& bytes, int modelCode);
BackupReadResult LoadBackupFile(const QString& path, int modelCode);

// The language key of the message that refuses a file for the error.
const char* BackupReadErrorKey(BackupReadError error);

} // namespace olvo
