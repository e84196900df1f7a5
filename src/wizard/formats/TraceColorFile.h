#pragma once
// The file of the user's eleven trace colours, "AEQ/Tmp/TraceColor.tmp" and
// the ".clr" file beside every project: a 16-bit kind number 13, then the
// colours of the eleven slots in slot order, each a 32-bit 0x00BBGGRR value;
// little-endian, 46 bytes.
//
// A reader takes a file only when it is whole and of that kind and every
// value is a colour (its top byte 0); anything else is refused and the
// colours in use stay. A writer writes the file whole or not at all.

#include "wizard/plots/TraceCatalog.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace olvo::wizard {

constexpr int16_t kTraceColorFileKind = 13;
constexpr int kTraceColorFileSize = 2 + 4 * kTraceColorSlots;

// "AEQ/Tmp/TraceColor.tmp" below the auto-EQ folder.
QString TraceColorStatePath(const QString& aeqFolder);

QByteArray EncodeTraceColors(const TraceColors& colours);
// nullopt for bytes that are not a whole trace colour file.
std::optional<TraceColors> DecodeTraceColors(const QByteArray& bytes);

// LoadTraceColors: nullopt when the file is missing or refused.
std::optional<TraceColors> LoadTraceColors(const QString& path);
// SaveTraceColors: false when the file could not be written (the old one stays).
bool SaveTraceColors(const QString& path, const TraceColors& colours);

} // namespace olvo::wizard
