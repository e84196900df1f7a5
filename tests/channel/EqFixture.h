#pragma once
// The channel fixture with the EQ commands and the editor's EQ handlers over
// it, the binding drawing the EQ controls on the recording EQ view too, and
// the real FIR upload (designers loaded with the default tables).

#include "channel/ChannelFixture.h"
#include "support/CurveSizing.h"
#include "channel/EqCommands.h"
#include "channel/EqCompareMemories.h"
#include "channel/EqFirUpload.h"
#include "channel/EqHandlers.h"
#include "platform/DspToolObject.h"
#include "platform/SystemDataFile.h"
#include "support/SessionTestAccess.h"

#include <QStringList>

#include <string>
#include <vector>

namespace olvo::test {

// The A/B memories as a test sees them: the channels whose compare state
// was cleared, in order.
struct ClearedCompares final : EqCompareMemories {
    void ClearEqCompare(int, int channel) override { channels.push_back(channel); }
    std::vector<int> channels;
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
        test::SizeAllChannels(test::Access(session).Curves(), kSlot, true);
        session.SetFftObject(&fft);
        for (int c = 0; c < 12; ++c) {
            session.RecomputeChannelCurves(kSlot, c);
        }
        binding.reset();
        binding = std::make_unique<ChannelBinding>(BindingSetup(&eq));
    }

    static EqCommandsSetup Setup(DeviceSession& s, const ViewState& v, const LanguageNameTables& n,
                                 const EqFirTools& tools)
    {
        EqCommandsSetup setup{.session = &s, .view = &v, .names = &n};
        UseFirUpload(setup, [tools] { return tools; });
        return setup;
    }

    // The channels whose EQ the session said changed.
    std::vector<int> eqChangedChannels;
    DspToolObject fft, channelDesigner, xoverDesigner;
    EqCommands eq{Setup(session, view, names, EqFirTools{&fft, &channelDesigner, &xoverDesigner}), latencyChecks};
    // No plot here; the crossover question is answered yes; a redraw draws
    // the channel's EQ page on the test's views.
    struct PageEditor final : EqPageEditor {
        explicit PageEditor(EqFixture& f) : f(f) {}
        void ResetPlotCursor() override {}
        void RedrawEq(int slot, int channel) override
        {
            f.display.Draw(slot, [&](ChannelView&, EqView& view) { f.eq.ShowChannelEq(view, slot, channel); });
        }
        bool ConfirmXoverChange() override { return true; }
        EqFixture& f;
    };
    PageEditor pageEditor{*this};
    EqHandlers eqHandlers{HandlersSetup(), latencyChecks, pageEditor};

    EqHandlersSetup HandlersSetup()
    {
        EqHandlersSetup setup;
        setup.session = &session;
        setup.eq = &eq;
        setup.channel = &commands;
        setup.schedule = [](std::function<void()> send) { send(); };  // no event loop in these tests: at once
        return setup;
    }
};

} // namespace olvo::test
