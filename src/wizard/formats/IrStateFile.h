#pragma once
// The impulse response in use, kept between runs in "AEQ/Tmp/Ir.tmp", an
// IR file (dsp/IrFiles.h, whose codec reads and writes it): 16-bit format
// number 2, 32-bit N, N + 1 frequencies (Hz), N + 1 magnitudes, N + 1
// phases (doubles), then the name as a 16-bit count and that many 16-bit
// character codes (UTF-16: a name beyond Latin-1 comes back whole).
// Little-endian. This is its Qt face: the name as a QString.
//
// At start the wizard gives the saved response to the correction engine;
// without a file, or with a file of another format, it makes the default
// flat response (6001 points up to 24 kHz), stores it as the file under the
// name "Default" and gives that. A file that breaks off gives the engine
// nothing.

#include "dsp/IrFiles.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace olvo::wizard {

struct IrResponse {
    std::vector<double> frequency;
    std::vector<double> magnitude;
    std::vector<double> phase;
    QString name;
};

// The file of `ir`; empty when the codec refuses it (arrays of different
// lengths, none, or more than kMaxIrFilePoints points).
QByteArray WriteIrFile(const IrResponse& ir);
// `ir` saved as the IR file `path`; false when it cannot be (refused by the
// codec, or the write failed), and the old file is then as it was.
bool SaveIrFile(const QString& path, const IrResponse& ir);

struct IrFileRead {
    IrFileStatus status = IrFileStatus::Broken;
    IrResponse ir;
};
IrFileRead ReadIrFile(const QByteArray& bytes);

// The default flat response: frequency i = 24000 * i / 6000 Hz, i = 0..6000.
IrResponse DefaultIr();

// The state file's path below the auto-EQ folder.
QString IrStatePath(const QString& aeqFolder);

// LoadDefaultIR: stores the default response as the state file and gives
// it to the engine; false when it could not be stored.
bool LoadDefaultIr(const QString& aeqFolder, const std::function<void(const IrResponse&)>& giveToEngine);

// LoadLastIr: the saved response to the engine (its name as the result's
// name); the default response when there is none or it is of another
// format. Nothing when no response was given, or the default one was (a
// file that breaks off or holds more points than any file may gives none).
std::optional<QString> LoadLastIr(const QString& aeqFolder, const std::function<void(const IrResponse&)>& giveToEngine);

} // namespace olvo::wizard
