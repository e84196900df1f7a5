#include "fir/FormExternalFIRPhase.h"

#include "controls/SkinCommon.h"
#include "session/DeviceSession.h"

#include <QLabel>

namespace olvo {

FormExternalFIRPhase::FormExternalFIRPhase(const FirWindowSetup& setup, QWidget* parent) : FirWindow(setup, parent)
{
    imageBtn0_ = ImageButton(FirLoadPicture(), Text("StrLoadlc") + QStringLiteral(" FIR"),
                             QRect(16, kControlsTop + 2, 44, 32));
    QLabel* lblBtn0 = Label(Text("StrLoadlc"), QRect(2, kControlsTop + 36, 72, 18));
    lblBtn0->setAlignment(Qt::AlignHCenter);
    connect(imageBtn0_, &SkinLabel::Clicked, this, &FormExternalFIRPhase::LoadClick);
    PlaceStoreButton(92);
    LoadChannelFir();
}

void FormExternalFIRPhase::LoadChannelFir()
{
    const DeviceWorkRecord& work = session_.Work(slot_);
    std::array<int32_t, kFirTapsPerChannel> codes{};
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        codes[static_cast<size_t>(t)] = work.FirTap(t, channel_);
    }
    firName_ = QString::fromLatin1(work.FirNames.at(static_cast<size_t>(channel_)));
    setWindowTitle(QStringLiteral("Current FIR - ") + firName_);
    ShowFir(FirTapSetOf(codes));
}

void FormExternalFIRPhase::LoadClick()
{
    const std::optional<ImportedFirFile> file = import_.Import();
    if (!file || !ShowFir(QuantiseFirTaps(file->taps))) {
        return;
    }
    const int n = static_cast<int>(file->taps.size());
    firName_ = FirDisplayName(file->fileTitle);
    labelTaps_->setText(QStringLiteral("Filter FIR with %1 taps.").arg(n));
    labelNameFir_->setText(firName_);
    setWindowTitle(Text("StrImportedFIR") + QStringLiteral(" - ") + firName_ + QStringLiteral(" - ") +
                   Text("StrTapslc") + QStringLiteral(" = ") + QString::number(n));
    if (file->marker == 'A') {
        // A file saved from an imported FIR keeps that mark on the device's program.
        session_.SetParameterCell(slot_, param::FirOriginFlag, 0, 0, 1, WriteMode::ImageOnly);
    }
    ShowStoreControls();
    SetFirNotStored(true);
}

ChannelFir FormExternalFIRPhase::FirToStore() const
{
    ChannelFir fir;
    fir.name = firName_.toLatin1().toStdString();
    fir.codes = Fir().codes;
    fir.tapCount = Fir().count;
    fir.latency = Response().peakIndex;
    return fir;
}

} // namespace olvo
