#pragma once
// A stored correction made up for the wizard's file tests: a small AEQ
// file's content, written on 7 March 2026 at 09:05.

#include "platform/BlockCodecObject.h"
#include "wizard/formats/AeqItemFile.h"

#include <QDateTime>

namespace olvo::wizard {

// Where a stored item lives: "<AEQ>/Sessions/<session>/<item>.aeq".
inline QString SessionItemFile(const QString& aeqFolder, const QString& session, const QString& item)
{
    return aeqFolder + QStringLiteral("/Sessions/") + session + QLatin1Char('/') + item + QStringLiteral(".aeq");
}

inline const QDateTime kSaved(QDate(2026, 3, 7), QTime(9, 5));

inline AeqFileContent SampleContent()
{
    AeqFileContent c;
    c.packedRecord = BlockCodecObject::Encode(
        BuildAeqDeviceRecord({kCorrectionFirIir, {0.5, -0.25, 0.125}, {{1000, 80}, {24, 36}, {5, 7}}}, 4, kSaved));
    c.ir = IrResponse{{0.0, 100.0, 200.0}, {-1.0, -2.0, -3.0}, {0.0, 10.0, 20.0}, QStringLiteral("tmpIRMis")};
    c.curves.irCTime = {0.0, 1.0, 0.5, 0.25};
    c.curves.irCStart = -0.002;
    c.curves.irCPhase = {0.0, 1.0, 2.0};
    c.curves.target = {1.0, 2.0, 3.0, 4.0};
    c.curves.postEq = {0.5, 0.5};
    c.curves.aeqTime = {1.0, 0.0};
    c.curves.aeqStart = -0.004;
    c.curves.irCEqTime = {1.0, 0.5, 0.0};
    c.curves.irCEqStart = 0.001;
    c.curves.unwrapHomeMax = 360;
    c.curves.groupDelayHomeMin = -10;
    c.params.settings = {1, 2, 7.5};
    c.params.fir.autoLatency = true;
    c.params.view.firLatencySamples = 240;
    c.params.resetUnused = 1;
    c.params.target.presetName = "AUTO";
    c.params.target.presetIndex = 1;
    return c;
}

// The sample file with its IR block made by hand: `points` points, all
// values 0, named "x" (the IR block follows the version, the device
// record's upper bound and its 13312 bytes).
inline QByteArray SampleFileWithIrOf(size_t points)
{
    const QByteArray good = WriteAeqFile(SampleContent());
    const qsizetype irAt = 2 + 4 + 13312;
    const qsizetype irEnd = irAt + 4 + 3 * 3 * 8 + 2 + 2 * 8;  // N, three arrays of 3, "tmpIRMis"
    QByteArray b = good.left(irAt);
    const uint32_t upper = static_cast<uint32_t>(points - 1);
    for (int k = 0; k < 4; ++k)
        b.append(static_cast<char>((upper >> (8 * k)) & 0xFF));
    b.append(QByteArray(static_cast<qsizetype>(points * 24), '\0'));
    b.append(QByteArray::fromHex("01007800"));
    return b + good.mid(irEnd);
}

} // namespace olvo::wizard
