#pragma once
// The channel fixture with the EQ commands and the editor's EQ handlers over
// it, a recording EQ display that follows the channel display's editor state,
// and the real FIR upload (designers loaded with the default tables).

#include "channel/ChannelFixture.h"
#include "channel/EqCommands.h"
#include "channel/EqFirUpload.h"
#include "editor/EqHandlers.h"
#include "platform/DspToolObject.h"
#include "platform/SystemDataFile.h"
#include "support/SessionTestAccess.h"

#include <QStringList>

#include <string>
#include <vector>

namespace olvo::test {

class FakeEqView : public EqView {
public:
    std::vector<std::string> calls;
    PeqBandLook lastBand;

    void ShowPeqBand(bool output, int band, const PeqBandLook& look) override
    {
        lastBand = look;
        Log({"band", N(output), N(band), look.gainText, look.freqText, look.qText, look.bwText, look.typeCaption,
             look.bypassCaption});
    }
    void SetEqButton(EqButton button, int item, int state, const QString& caption) override
    {
        Log({"button", N(static_cast<int>(button)), N(item), N(state), caption});
    }
    void SetEqLabel(EqLabel label, int item, const QString& caption) override
    {
        Log({"label", N(static_cast<int>(label)), N(item), caption});
    }
    void SetXoverFrequency(int section, const QString& text) override { Log({"xfreq", N(section), text}); }
    void SetXoverSlope(int section, const QString& caption) override { Log({"xslope", N(section), caption}); }
    void SetXoverModeCaption(const QString& caption) override { Log({"xmode", caption}); }
    void PlaceXoverFrame(XoverFrame frame, bool visible, int height, int top) override
    {
        Log({"frame", N(static_cast<int>(frame)), N(visible), N(height), N(top)});
    }
    void SetLowLatencyVisible(bool visible, int) override { Log({"lowlatency visible", N(visible)}); }
    void SetFirLatencyVisible(bool visible) override { Log({"firlatency visible", N(visible)}); }
    void SetUpperOutputBandsVisible(bool visible) override { Log({"upper bands", N(visible)}); }

    bool Has(const std::string& line) const
    {
        for (const std::string& c : calls) {
            if (c == line) {
                return true;
            }
        }
        return false;
    }

private:
    static QString N(int v) { return QString::number(v); }
    void Log(const QStringList& parts) { calls.push_back(parts.join(QLatin1Char(' ')).toStdString()); }
};

class FakeEqDisplay : public EqDisplay {
public:
    explicit FakeEqDisplay(FakeChannelDisplay& channel) : channel_(channel) {}
    FakeEqView view;
    std::vector<std::string> plot;

    EqView* EqEditorFor(int slot) override { return slot != 0 && slot == channel_.shownSlot ? &view : nullptr; }
    void SetPlotCursor(int, int cursor) override { plot.push_back("cursor " + std::to_string(cursor)); }
    void SetAllPlotCursors(int, int channel) override { plot.push_back("all " + std::to_string(channel)); }
    void SetPlotCursorLabel(int value) override { plot.push_back("label " + std::to_string(value)); }

private:
    FakeChannelDisplay& channel_;
};

class EqFixture : public ChannelFixture {
protected:
    EqFixture()
    {
        names.xoverSlopeNames.clear();
        for (int c = 0; c < 23; ++c) {
            names.xoverSlopeNames << QStringLiteral("S%1").arg(c);
        }
        names.outputXoverModeNames = {QStringLiteral("XOVER-IIR + 8 PEQ"), QStringLiteral("XOVER-Zul + 8 PEQ "),
                                      QStringLiteral("XOVER-FIR + 8 PEQ "), QStringLiteral("XOVER-IIR + FIR + 4 PEQ ")};
        names.offOnNames = {QStringLiteral("OFF"), QStringLiteral("ON")};
        names.firTypeNames = {QStringLiteral("LP"), QStringLiteral("HP"), QStringLiteral("BP"), QStringLiteral("T3"),
                              QStringLiteral("Coef")};
        names.firWindowNames.clear();
        for (int w = 0; w < 11; ++w) {
            names.firWindowNames << QStringLiteral("W%1").arg(w);
        }
        channelDesigner.LoadDesignerTables(DesignerTables::Default().Serialize());
        QObject::connect(&session, &DeviceSession::ChannelEqChanged,
                         [this](int, int channel) { eqChangedChannels.push_back(channel); });
        test::Access(session).Curves().SizeDeviceCurves(kSlot, true);
        session.SetFftObject(&fft);
        for (int c = 0; c < 12; ++c) {
            session.RecomputeChannelCurves(kSlot, c);
        }
    }

    static EqCommandsSetup Setup(DeviceSession& s, EqDisplay& d, const ViewState& v, const LanguageNameTables& n,
                                 const EqFirTools& tools)
    {
        EqCommandsSetup setup{.session = &s, .display = &d, .view = &v, .names = &n};
        UseFirUpload(setup, [tools] { return tools; });
        return setup;
    }

    // The channels whose EQ the session said changed.
    std::vector<int> eqChangedChannels;
    DspToolObject fft, channelDesigner, xoverDesigner;
    FakeEqDisplay eqDisplay{display};
    EqCommands eq{Setup(session, eqDisplay, view, names, EqFirTools{&fft, &channelDesigner, &xoverDesigner})};
    EqHandlers eqHandlers{HandlersSetup()};

    EqHandlersSetup HandlersSetup()
    {
        EqHandlersSetup setup;
        setup.session = &session;
        setup.eq = &eq;
        setup.channel = &commands;
        setup.display = &eqDisplay;
        return setup;
    }
};

} // namespace olvo::test
