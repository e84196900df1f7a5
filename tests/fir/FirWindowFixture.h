#pragma once
// The editor fixture with what the FIR windows need: the analysis objects,
// a FIR folder in the test's program folder, the open dialog answered by the
// test, and the windows' setup for a channel.

#include "support/SessionTestAccess.h"
#include "editor/EditorFixture.h"

#include "dsp/FirDesign.h"
#include "fir/FormExternalFIRPhase.h"
#include "fir/FormExternalFIRPhaseOut.h"
#include "platform/DspToolObject.h"

#include <QDir>
#include <QFile>

namespace olvo::test {

template <class Base>
class FirWindowFixtureOf : public Base, public FirEqChanges {
protected:
    FirWindowFixtureOf() { QDir(this->dir.path()).mkpath(QStringLiteral("FIR")); }

    FirWindowSetup Setup(int slot, int channel)
    {
        FirWindowSetup s;
        s.session = &this->context.session;
        s.slot = slot;
        s.channel = channel;
        s.fft = &fft;
        s.xoverDesigner = &designer;
        s.names = &this->context.language.names;
        s.programFolder = this->dir.path();
        s.chooseFile = [this](const QString&, const QString&, int) { return answer; };
        s.confirmStoreInFirMode = [this] {
            ++confirmations;
            return confirmAnswer;
        };
        return s;
    }

    // A coefficient file in the FIR folder, chosen at the next dialog.
    void Choose(const QString& name, const QByteArray& bytes)
    {
        answer = this->dir.path() + QStringLiteral("/FIR/") + name;
        QFile file(answer);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // One value a line, falling from `first`, as a text file.
    static QByteArray Coefficients(int count, double first = 0.9)
    {
        QByteArray out;
        for (int t = 0; t < count; ++t) {
            out += QByteArray::number(first * std::pow(0.97, t) * (t % 2 ? -1 : 1), 'g', 8) + "\r\n";
        }
        return out;
    }

    // The channel's taps in the image: a delayed impulse of height `height`.
    void PutImpulse(int slot, int channel, int at, double height)
    {
        DeviceWorkRecord& work = test::Access(this->context.session).Images().Work(slot);
        for (int t = 0; t < kFirTapsPerChannel; ++t) {
            work.FirTap(t, channel) = t == at ? EncodeFirTapCode(height) : 0;
        }
    }

    DspToolObject fft;
    DspToolObject designer;
    QString answer;
    int confirmations = 0;
    bool confirmAnswer = true;
    // The channels a window told the A/B memories of.
    std::vector<int> eqChanged;
    void FirStored(int, int channel) override { eqChanged.push_back(channel); }
};

} // namespace olvo::test
