/*
 * Runs an output channel's FIR window. Type buttons choose a low pass, high pass or band pass
 * design or an imported file; for the designed types, the edge frequency boxes and the taps,
 * window and attenuation lists feed a fresh design on every change. fields_ holds the design being
 * edited and shown_ the fields of the FIR actually shown, which FirToStore attaches.
 * LoadChannelFir fills both from the image, InitFirParam aligns the controls to fields_, and
 * LoadFirParam reads them back and designs.
 */
#include "fir/FormExternalFIRPhaseOut.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "device/BitPacking.h"
#include "language/FrmWarning.h"
#include "language/NameTables.h"
#include "session/DeviceSession.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>

namespace olvo {

namespace {

constexpr int kXoverModeFir = 2;       // FIR + 8 PEQ: a store asks first
constexpr int kXoverModeWithIir = 3;   // IIR + FIR + 4 PEQ: loaded FIRs only
// Buttons are laid out in this order, and imgFirType_ is indexed by the type value, so only slots
// 0, 1, 2 and 4 are set here.
constexpr std::array<int, 4> kTypeButtons{kFirLowPass, kFirHighPass, kFirBandPass, kFirImported};
// The position in this list is the window index held on the device and passed to the designer; it
// must match the order of kWindowAttenuation.
const char* const kWindowNames[kFirWindowTypes] = {"Rect",     "Kaiser",          "Sinc",   "Hanning",
                                                   "Hamming",  "Blackman",        "Blackman-Harris",
                                                   "Blackman-Nuttal", "Nuttal", "Kaiser-Bessel", "Sine"};

// These are the same types DesignCrossoverFir accepts.
bool Designed(int type) { return type == kFirLowPass || type == kFirHighPass || type == kFirBandPass; }

} // namespace

FormExternalFIRPhaseOut::FormExternalFIRPhaseOut(const FirWindowSetup& setup, FirEqChanges& eqChanges, QWidget* parent)
    : FirWindow(setup, eqChanges, parent)
{
    for (int k = 0; k < static_cast<int>(kTypeButtons.size()); ++k) {
        const int type = kTypeButtons[static_cast<size_t>(k)];
        const QStringList& names = setup.names->firTypeNames;
        // A type with no entry in the name table gets an empty tooltip.
        SkinLabel* button = ImageButton(FirTypePicture(type, false), type < names.size() ? names[type] : QString(),
                                        QRect(16 + 52 * k, kControlsTop + 2, 44, 32));
        connect(button, &SkinLabel::Clicked, this, [this, type] { TypeClick(type); });
        imgFirType_[static_cast<size_t>(type)] = button;
    }
    // The load button occupies the first type button's place; the mode check below shows only one
    // of the two.
    imageLoadExt_ = ImageButton(FirLoadPicture(), Text("StrLoadlc") + QStringLiteral(" FIR"),
                                QRect(16, kControlsTop + 2, 44, 32));
    connect(imageLoadExt_, &SkinLabel::Clicked, this, &FormExternalFIRPhaseOut::ImportClick);
    BuildDesigner();

    // In mode 3 the type buttons are hidden, so only a loaded FIR can be set.
    const bool iirMode = session_.Parameters(slot_).Elem(param::OutputXoverMode, Output()) == kXoverModeWithIir;
    imageLoadExt_->setVisible(iirMode);
    for (SkinLabel* button : imgFirType_) {
        if (button) {
            button->setVisible(!iirMode);
        }
    }
    // Called after BuildDesigner because InitFirParam writes to the boxes, lists and type buttons.
    LoadChannelFir();
}

void FormExternalFIRPhaseOut::BuildDesigner()
{
    // Box 0 is the lower edge (high pass frequency) and box 1 the upper edge (low pass frequency).
    const char* const captions[2] = {"StrLFreqlc", "StrHFreqlc"};
    for (int k = 0; k < 2; ++k) {
        QWidget* frame = new QWidget(this);
        frame->setGeometry(316 + 170 * k, kControlsTop, 160, 48);
        Label(Text(captions[k]) + QStringLiteral(" [Hz]"), QRect(0, 0, 160, 18), frame);
        NumericLineEdit* box = new NumericLineEdit(frame);
        box->setGeometry(0, 22, 90, 22);
        box->SetDecimal(false);
        box->setStyleSheet(QStringLiteral("border: 1px solid rgb(130,129,132)"));
        // The box's text is read when Enter is pressed, not when the connection is made.
        connect(box, &NumericLineEdit::EnterPressed, this, [this, k] { FrequencyEnter(k, textHpLpFir_[static_cast<size_t>(k)]->text()); });
        frequencyFrame_[static_cast<size_t>(k)] = frame;
        textHpLpFir_[static_cast<size_t>(k)] = box;
    }
    auto list = [this](int left, int width, const QString& caption, QComboBox*& combo, const QStringList& items) {
        QWidget* frame = new QWidget(this);
        frame->setGeometry(left, kControlsTop + 56, width, 48);
        Label(caption, QRect(0, 0, width, 18), frame);
        combo = new QComboBox(frame);
        combo->setGeometry(0, 22, width - 10, 22);
        combo->addItems(items);
        combo->setMaxVisibleItems(12);
        combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 24);
        return frame;
    };
    QStringList taps, windows, attenuations;
    for (int k = 0; k < kFirTapSteps; ++k) {
        taps << QString::number(FirTapsOfIndex(k));
    }
    for (const char* name : kWindowNames) {
        windows << QString::fromLatin1(name);
    }
    for (int k = 0; k < kFirAttenuationSteps; ++k) {
        attenuations << QString::number(FirAttenuationDbOfIndex(k));
    }
    listFrame_[0] = list(316, 100, Text("StrNumTaps"), comboNtaps_, taps);
    listFrame_[1] = list(416, 140, Text("StrWindowTypelc"), comboWinType_, windows);
    listFrame_[2] = list(556, 90, Text("StrAttlc") + QStringLiteral(" [dB]"), comboAtt_, attenuations);
    // activated fires only on a user pick; the suppress flag also guards the handlers while the
    // window sets indices itself.
    connect(comboNtaps_, &QComboBox::activated, this, &FormExternalFIRPhaseOut::TapsClick);
    connect(comboWinType_, &QComboBox::activated, this, &FormExternalFIRPhaseOut::WindowClick);
    connect(comboAtt_, &QComboBox::activated, this, &FormExternalFIRPhaseOut::AttenuationClick);
}

QString FormExternalFIRPhaseOut::FrequencyText(int box) const { return textHpLpFir_.at(static_cast<size_t>(box))->text(); }
bool FormExternalFIRPhaseOut::FrequencyShown(int box) const { return !frequencyFrame_.at(static_cast<size_t>(box))->isHidden(); }
bool FormExternalFIRPhaseOut::ListsShown() const { return !listFrame_[0]->isHidden(); }
bool FormExternalFIRPhaseOut::AttenuationEnabled() const { return comboAtt_->isEnabled(); }
int FormExternalFIRPhaseOut::AttenuationSelection() const { return comboAtt_->currentIndex(); }
bool FormExternalFIRPhaseOut::TypeButtonsShown() const { return !imgFirType_[0]->isHidden(); }
bool FormExternalFIRPhaseOut::LoadButtonShown() const { return !imageLoadExt_->isHidden(); }

void FormExternalFIRPhaseOut::LoadChannelFir()
{
    const ParameterRecord& r = session_.Parameters(slot_);
    const int o = Output();
    fields_.type = r.Elem(param::OutputFirXoverKind, o);
    fields_.tapsIndex = CodeToStepIndex(r.Elem(param::OutputFirTapsHigh, o), r.Elem(param::OutputFirTapsLow, o));
    // Each edge is two cells, high byte first: cells 3 and 232 give 3 × 256 + 232 = 1000 Hz.
    fields_.highPassHz = r.Cell(param::OutputFirXoverFreqB, o, 0) * 256 + r.Cell(param::OutputFirXoverFreqB, o, 1);
    fields_.lowPassHz = r.Cell(param::OutputFirXoverFreqA, o, 0) * 256 + r.Cell(param::OutputFirXoverFreqA, o, 1);
    // A device's byte beyond a list shows the list's first entry.
    const int window = r.Elem(param::OutputFirXoverParam2, o);
    const int attenuation = r.Elem(param::OutputFirXoverParam1, o);
    fields_.windowIndex = window < kFirWindowTypes ? window : 0;
    fields_.attenuationIndex = attenuation < kFirAttenuationSteps ? attenuation : 0;
    // shown_ takes the device's fields, so a store with no new design keeps them.
    shown_ = fields_;
    InitFirParam();
    ShowChannelFirFromImage();
}

void FormExternalFIRPhaseOut::InitFirParam()
{
    // A type byte outside the buttons hides the boxes and lists and lights no button, leaving
    // litType_ at -1.
    const int type = fields_.type;
    const bool lower = type == kFirHighPass || type == kFirBandPass;
    const bool upper = type == kFirLowPass || type == kFirBandPass;
    frequencyFrame_[0]->setVisible(lower);
    frequencyFrame_[1]->setVisible(upper);
    if (lower) {
        textHpLpFir_[0]->setText(QString::number(fields_.highPassHz));
    }
    if (upper) {
        textHpLpFir_[1]->setText(QString::number(fields_.lowPassHz));
    }
    // Example: band pass from 2000 to 1000 Hz shows an upper edge of 2001.
    if (type == kFirBandPass && textHpLpFir_[0]->text().toInt() >= textHpLpFir_[1]->text().toInt()) {
        textHpLpFir_[1]->setText(QString::number(textHpLpFir_[0]->text().toInt() + 1));
    }
    for (QWidget* frame : listFrame_) {
        frame->setVisible(Designed(type));
    }
    if (Designed(type)) {
        // The indices are set under the flag so they do not start a redesign.
        suppressControlEvents_ = true;
        comboWinType_->setCurrentIndex(fields_.windowIndex);
        comboAtt_->setCurrentIndex(fields_.attenuationIndex);
        comboNtaps_->setCurrentIndex(fields_.tapsIndex);
        suppressControlEvents_ = false;
    }
    litType_ = -1;
    for (int t : kTypeButtons) {
        imgFirType_[static_cast<size_t>(t)]->SetPicture(FirTypePicture(t, t == type));
        if (t == type) {
            litType_ = t;
        }
    }
}

void FormExternalFIRPhaseOut::TakeBox(int box, int& field)
{
    const EdgeFrequency taken = TakeEdgeFrequency(textHpLpFir_[static_cast<size_t>(box)]->text(), field);
    textHpLpFir_[static_cast<size_t>(box)]->setText(taken.text);
    field = taken.hz;
}

// Designs from the current controls and shows the result. It returns false for the imported type,
// when either tool object is missing, or when the design or display fails. On failure fields_
// already holds the taken values, but shown_ keeps the last good design.
bool FormExternalFIRPhaseOut::LoadFirParam()
{
    switch (fields_.type) {
    case kFirLowPass: TakeBox(1, fields_.lowPassHz); break;
    case kFirHighPass: TakeBox(0, fields_.highPassHz); break;
    case kFirBandPass:
        TakeBox(0, fields_.highPassHz);
        TakeBox(1, fields_.lowPassHz);
        break;
    default: return false;
    }
    // A list with no selection (-1) counts as its first entry.
    fields_.windowIndex = std::max(0, comboWinType_->currentIndex());
    fields_.attenuationIndex = std::max(0, comboAtt_->currentIndex());
    fields_.tapsIndex = std::max(0, comboNtaps_->currentIndex());
    std::optional<FirTapSet> designed;
    if (setup_.xoverDesigner && setup_.fft) {
        designed = DesignCrossoverFir(fields_, *setup_.xoverDesigner, *setup_.fft);
    }
    if (!designed || !ShowFir(*designed)) {
        ShowMessage(QStringLiteral("Wrong XOver paramaters"), QStringLiteral("OlvoProcessor"), MessageIcon::None);
        return false;
    }
    // shown_ and the name change only after the new taps are on screen.
    shown_ = fields_;
    firName_ = FirDesignName(fields_.type);
    ShowStoreControls();
    // Every new design is an edit the user would lose by closing.
    SetFirNotStored(true);
    return true;
}

void FormExternalFIRPhaseOut::TypeClick(int index)
{
    if (index == kFirImported) {
        ImportClick();
        return;
    }
    // Clicking the lit button again does nothing.
    if (!Designed(index) || index == fields_.type) {
        return;
    }
    const FirDesignFields before = fields_;
    // Leaving an imported FIR takes the tap index from the image again.
    if (fields_.type == kFirImported) {
        const ParameterRecord& r = session_.Parameters(slot_);
        fields_.tapsIndex = CodeToStepIndex(r.Elem(param::OutputFirTapsHigh, Output()), r.Elem(param::OutputFirTapsLow, Output()));
    }
    fields_.type = index;
    InitFirParam();
    // On failure only the type and the tap index go back; the edge fields keep what TakeBox read.
    if (!LoadFirParam()) {
        // The FIR shown keeps its type: the buttons and boxes say so again.
        fields_.type = shown_.type;
        fields_.tapsIndex = before.tapsIndex;
        InitFirParam();
    }
}

void FormExternalFIRPhaseOut::ImportClick()
{
    const std::optional<ImportedFirFile> file = ImportFirFile();
    if (!file) {
        return;
    }
    setWindowTitle(QStringLiteral("Imported FIR - ") + firName_ + QStringLiteral(" - Taps = ") +
                   QString::number(file->taps.size()));
    // shown_ becomes imported, so the store records the imported type with the remaining fields,
    // and InitFirParam hides the boxes and lists and lights button 4.
    fields_.type = kFirImported;
    shown_ = fields_;
    InitFirParam();
}

void FormExternalFIRPhaseOut::TapsClick(int index)
{
    if (suppressControlEvents_) {
        return;
    }
    comboNtaps_->setCurrentIndex(index);
    LoadFirParam();
}

void FormExternalFIRPhaseOut::AttenuationClick(int index)
{
    if (suppressControlEvents_) {
        return;
    }
    comboAtt_->setCurrentIndex(index);
    LoadFirParam();
}

void FormExternalFIRPhaseOut::WindowClick(int index)
{
    if (suppressControlEvents_) {
        return;
    }
    comboWinType_->setCurrentIndex(index);
    // The list's enabled state before the pick decides the choice. Example: from a fixed window,
    // picking Kaiser starts at 80 dB and enables the list; a later pick of Sinc keeps the user's
    // value.
    const AttenuationChoice choice = AttenuationForWindow(index, comboAtt_->isEnabled());
    suppressControlEvents_ = true;
    if (choice.selection) {
        comboAtt_->setCurrentIndex(*choice.selection);
    }
    suppressControlEvents_ = false;
    LoadFirParam();
    // The list is enabled only after the design, which has already read the new selection.
    comboAtt_->setEnabled(choice.enabled);
}

void FormExternalFIRPhaseOut::FrequencyEnter(int box, const QString& text)
{
    if (suppressControlEvents_ || box < 0 || box > 1) {
        return;
    }
    NumericLineEdit* edit = textHpLpFir_[static_cast<size_t>(box)];
    const std::optional<double> typed = ReadNumber(text);
    // Text that is not a number restores the field's last value and does not redesign.
    if (!typed) {
        ShowMessage(Text("StrWrongValue"), Text("StrERROR"), MessageIcon::Exclamation);
        edit->setText(QString::number(box == 1 ? fields_.lowPassHz : fields_.highPassHz));
        return;
    }
    // Example: "19999.5" rounds to 20000.
    const int value = static_cast<int>(RoundHalfEven(std::clamp(*typed, double(kFirMinEdgeHz), double(kFirMaxEdgeHz))));
    edit->setText(QString::number(value));
    if (fields_.type == kFirBandPass) {
        // The band stays ordered: the edited edge moves past the other one.
        const int lower = textHpLpFir_[0]->text().toInt();
        const int upper = textHpLpFir_[1]->text().toInt();
        // Example: upper set to 800 under a lower edge of 1000 becomes 1001; lower set to 5000
        // over an upper edge of 4000 becomes 3999.
        if (box == 1 && lower >= upper) {
            textHpLpFir_[1]->setText(QString::number(lower + 1));
        } else if (box == 0 && upper <= lower) {
            textHpLpFir_[0]->setText(QString::number(upper - 1));
        }
    }
    // LoadFirParam passes the boxes through TakeEdgeFrequency again before designing.
    LoadFirParam();
}

bool FormExternalFIRPhaseOut::ConfirmStore()
{
    // Only crossover mode 2 asks; every other mode stores without a question.
    if (session_.Parameters(slot_).Elem(param::OutputXoverMode, Output()) != kXoverModeFir) {
        return true;
    }
    return setup_.confirmStoreInFirMode();
}

ChannelFir FormExternalFIRPhaseOut::FirToStore() const
{
    ChannelFir fir = ShownFir();
    // The design comes from shown_, not fields_, so fields from a failed redesign are never
    // stored.
    fir.design = OutputFirDesign{shown_.type, shown_.lowPassHz, shown_.highPassHz, shown_.attenuationIndex,
                                 shown_.windowIndex};
    return fir;
}

} // namespace olvo
