/*
 * Runs the input channel's FIR window: a load button imports a coefficient file as the FIR shown,
 * and the store button from the base window writes it. The constructor builds the controls, then
 * shows the channel's current FIR.
 */
#include "fir/FormExternalFIRPhase.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "session/DeviceSession.h"

#include <QLabel>

namespace olvo {

FormExternalFIRPhase::FormExternalFIRPhase(const FirWindowSetup& setup, FirEqChanges& eqChanges, QWidget* parent)
    : FirWindow(setup, eqChanges, parent)
{
    imageBtn0_ = ImageButton(FirLoadPicture(), Text("StrLoadlc") + QStringLiteral(" FIR"),
                             QRect(16, kControlsTop + 2, 44, 32));
    QLabel* lblBtn0 = Label(Text("StrLoadlc"), QRect(2, kControlsTop + 36, 72, 18));
    lblBtn0->setAlignment(Qt::AlignHCenter);
    connect(imageBtn0_, &SkinLabel::Clicked, this, &FormExternalFIRPhase::LoadClick);
    // The store button sits to the right of the load button and its label, which take up to x =
    // 74.
    PlaceStoreButton(92);
    // Called last, once the buttons exist.
    LoadChannelFir();
}

void FormExternalFIRPhase::LoadChannelFir() { ShowChannelFirFromImage(); }

void FormExternalFIRPhase::LoadClick()
{
    const std::optional<ImportedFirFile> file = ImportFirFile();
    if (!file) {
        return;
    }
    // Imported files use firName_, which ImportFirFile has just set to the file's name.
    setWindowTitle(Text("StrImportedFIR") + QStringLiteral(" - ") + firName_ + QStringLiteral(" - ") +
                   Text("StrTapslc") + QStringLiteral(" = ") + QString::number(file->taps.size()));
    // Any other marker leaves the origin flag as it was.
    if (file->marker == 'A') {
        // A file saved from an imported FIR keeps that mark on the device's program.
        session_.SetParameterCell(slot_, param::FirOriginFlag, 0, 0, 1, WriteMode::ImageOnly);
    }
}

ChannelFir FormExternalFIRPhase::FirToStore() const { return ShownFir(); }

} // namespace olvo
