/*
 * Gives the editor's controls their starting captions, ranges and looks, and relabels them in the
 * current language. SetUpEditorControls initialises buttons, faders, combos, routing cells and
 * channel blocks, giving the page buttons English tooltips. RefreshLanguageFrm later rewrites
 * captions and tips from the language texts and replaces those page tips. EditorTexts keeps the
 * page button tips and the FIR tap limit message. The helpers fix the font size and colours shared
 * by each kind of control, so the calls pass only what varies.
 */
#include "editor/EditorTexts.h"

#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/Combos.h"
#include "controls/Faders.h"
#include "controls/RoutingCell.h"
#include "controls/SkinCommon.h"
#include "controls/TextBoxes.h"
#include "controls/UpDown.h"
#include "device/StartupTables.h"
#include "language/NameTables.h"
#include "common/Services.h"

namespace olvo {

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

const QColor kButtonBack{20, 20, 20};
const QColor kGrey{192, 192, 192};


// Builds label k of kChannelLabels as Latin-1 text from its data and size, so no terminator is
// needed. The page buttons use k 0..13.
QString ShortName(int k) { return QString::fromLatin1(kChannelLabels[At(k)].data(), static_cast<int>(kChannelLabels[At(k)].size())); }

// Common look of a tool button: a size-8 caption, a dark background and black text. Height
// defaults to 285. A state of 1 marks the button as selected, as with the first attack/release
// speed or the chosen delay unit.
void Button(UCButton* b, const QString& caption, double width, short state = 0, const QString& tip = QString(),
            double height = 285)
{
    b->Initialize(caption, 8, tip, state, kButtonBack, Qt::black, true, height, width);
}

// Page buttons are all one fixed size and draw grey text on black.
void PageButton(UCButtonPage* b, const QString& caption, const QString& tip)
{
    b->Initialize(caption, 8, tip, 0, Qt::black, kGrey, true, 375, 345);
}

void Combo(UCCombo* c, const QString& caption, const QString& tip, double width)
{
    c->Initialize(caption, 8, tip, kButtonBack, kGrey, true, 285, width);
}

// A fader runs 0..max and starts at value with the given caption text. When reset is set, a double
// click returns it to resetTo.
void Fader(UCSlderSimple* s, short max, short value, const QString& text, bool decimal, bool reset, short resetTo)
{
    s->Inizialize(FaderSetup{.max = max,
                             .value = value,
                             .fontSize = 8,
                             .text = text,
                             .decimal = decimal,
                             .doubleClick = reset,
                             .doubleClickValue = resetTo});
}

// Null labels are skipped, so the caption tables below may name items the form lacks.
void Caption(SkinLabel* label, const QString& text)
{
    if (label) {
        label->SetCaption(text);
    }
}

void Tip(QWidget* w, const QString& text)
{
    if (w) {
        w->setToolTip(text);
    }
}

} // namespace

// A negative or out-of-range k gives an empty string instead of failing. For example, k 3 on a
// three-entry table returns empty, so a short language table just leaves a caption blank.
QString TableEntry(const QStringList& table, int k) { return k >= 0 && k < table.size() ? table.at(k) : QString(); }

void SetUpEditorControls(EditorForm& f, EditorTexts& texts, const LanguageNameTables& names)
{
    // The page tips start in English; RefreshLanguageFrm later replaces them with language texts.
    for (int k = 0; k < 12; ++k) {
        texts.PageButtonTips[At(k)] = QStringLiteral("View CH-") + ShortName(k);
    }
    texts.PageButtonTips[12] = QStringLiteral("View Routing/Mute");
    texts.PageButtonTips[13] = QStringLiteral("View Gain/Mute/Meter");
    for (int k = 0; k < 14; ++k) {
        PageButton(f.UCBtnPage[At(k)], ShortName(k), texts.PageButtonTips[At(k)]);
    }
    // Gain faders run 0..300. Value 180 is shown as "0", and a double click returns the fader to
    // 180.
    for (auto* g : f.UCSliderGain) {
        g->Inizialize(FaderSetup{.max = 300,
                                 .value = 180,
                                 .fontSize = 8,
                                 .text = QStringLiteral("0"),
                                 .decimal = true,
                                 .doubleClick = true,
                                 .doubleClickValue = 180});
    }
    // The first off/on name is the starting caption of every bypass and link-gain button.
    const QString off = TableEntry(names.offOnNames, 0);
    Button(f.UCBtnPolarity, Text("StrINV"), 855);
    for (int k = 0; k < 13; ++k) {
        // Mute 12 is wider than the twelve channel mutes.
        Button(f.UCBtnMute[At(k)], names.muteText, k == 12 ? 855 : 765);
    }
    for (int k = 0; k < 12; ++k) {
        Button(f.UCBtnLink[At(k)], ShortName(k), 285);
    }
    for (auto* b : f.UCBtnLinkGain) {
        Button(b, off, 465);
    }
    Button(f.UCButtonAEQ, Text("StrAEQ"), 855, 0, Text("StrOpenAutoEQ"));
    Button(f.UCBtnNGByp, off, 765);
    Fader(f.UCSliderNG[0], 6, 4, QStringLiteral("-60"), false, false, 0);
    Fader(f.UCSliderNG[1], 28, 15, QStringLiteral("0"), false, false, 0);
    Fader(f.UCSliderNG[2], 28, 5, QStringLiteral("0"), false, false, 0);
    Button(f.UCBtnLFByp, off, 765, 1);
    for (int k = 0; k < 3; ++k) {
        // The first speed button starts selected.
        Button(f.UCBtnAtkRel[At(k)], TableEntry(names.speedNames, k), 765, k == 0 ? 1 : 0);
    }
    for (auto* s : f.UCSliderLF) {
        Fader(s, 100, 100, QStringLiteral("10.0"), true, false, 0);
    }
    Button(f.UCBtnCmpByp[0], off, 765, 0);
    for (int k = 0; k < 3; ++k) {
        Button(f.UCBtnAutoCmp[At(k)], TableEntry(names.autoCompressorNames, k), 1545);
    }
    // The auto-compressor buttons are set up and then hidden.
    for (auto* b : f.UCBtnAutoCmp) {
        b->hide();
    }
    // The two compressor fader groups sit at 0..5 and 6..11 and have the same ranges. The second
    // bypass button is set up on the first pass only.
    for (int side = 0; side < 2; ++side) {
        const int b = side * 6;
        Fader(f.UCSliderCMP[At(b)], 150, 150, QStringLiteral("20"), true, true, 150);
        Fader(f.UCSliderCMP[At(b + 1)], 30, 30, QStringLiteral("32:1"), true, false, 0);
        Fader(f.UCSliderCMP[At(b + 2)], 100, 0, QStringLiteral("0"), true, false, 0);
        Fader(f.UCSliderCMP[At(b + 3)], 38, 19, QStringLiteral("10"), true, false, 0);
        Fader(f.UCSliderCMP[At(b + 4)], 50, 10, QStringLiteral("10"), true, false, 0);
        Fader(f.UCSliderCMP[At(b + 5)], 120, 0, QStringLiteral("20"), true, true, 0);
        if (side == 0) {
            Button(f.UCBtnCmpByp[1], off, 765, 1);
        }
    }
    Button(f.UCBtnLimByp, off, 765);
    Fader(f.UCSliderLim[0], 150, 150, QStringLiteral("20"), true, true, 150);
    Fader(f.UCSliderLim[1], 25, 19, QStringLiteral("10"), true, false, 0);
    Fader(f.UCSliderLim[2], 28, 10, QStringLiteral("10"), true, false, 0);
    Button(f.UCBtnHLim, off, 765);
    Fader(f.UCSliderHLim, 60, 0, QStringLiteral("20"), true, false, 0);
    Button(f.UCBtnDelayUnit[0], QStringLiteral("ms"), 405, 0, Text("StrTimems"));
    Button(f.UCBtnDelayUnit[1], QStringLiteral("m"), 405, 0, Text("StrDistancem"));
    f.UCUpDownDlyA->Inizialize(0, 600, 0, true, 420, 225);
    f.UCUpDownDlyF->Inizialize(0, 47, 0, true, 420, 225);
    for (int k = 0; k < 16; ++k) {
        f.UCRoutOut[At(k)]->Inizialize(30, 0);
    }
    for (int k = 0; k < 32; ++k) {
        f.UCRoutOutOut[At(k)]->Inizialize(30, 0);
    }
    for (int i = 0; i < 4; ++i) {
        // Inputs take colours 0..3 and outputs 4..11, the same colours ShowChannelNames uses when
        // it writes names onto these blocks.
        f.UCBlockInp[At(i)]->Initialize(QStringLiteral("M"), 0, ChannelColour(i), QStringLiteral("CH-") + ShortName(i), 0);
    }
    for (int o = 0; o < 8; ++o) {
        f.UCBlockOut[At(o)]->Initialize(QStringLiteral("M"), 1, ChannelColour(4 + o),
                                        QStringLiteral("CH-") + ShortName(4 + o));
    }
    for (auto* c : f.UCComboEqMode) {
        Combo(c, TableEntry(names.eqInputModeNames, 0), QStringLiteral("EQUALIZER Mode Select"), 2925);
    }
    for (int k = 0; k < 2; ++k) {
        Button(f.UCBtnOpenInpEQ[At(k)], TableEntry(names.openCloseNames, k), 795);
    }
    // Even indexes are A and odd ones are B. Indexes 0 and 1 are the input page's pair and 2 and 3
    // the output page's, as MemoryClick numbers them.
    for (int k = 0; k < 4; ++k) {
        const QString ab = k % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B");
        Button(f.UCBtnLoadEq[At(k)], ab, 255, 0, QString(), 255);
        Button(f.UCBtnSaveEq[At(k)], ab, 255, 0, QString(), 255);
    }
    for (auto* b : f.UCBtnInpEqFlat) {
        Button(b, Text("StrFLAT"), 795);
    }
    for (auto* b : f.UCBtnInpEqByp) {
        Button(b, off, 795);
    }
    Button(f.UCBtnOutEqFlat, Text("StrFLAT"), 795);
    Button(f.UCBtnOutEqByp, off, 795);
    for (int k : {0, 2, 1}) {
        Button(f.UCBtnFirByp[At(k)], off, 795);
    }
    Button(f.UCBtnFirEdit, Text("StrEDIT"), 795);
    Combo(f.UCComboXoverMode, TableEntry(names.outputXoverModeNames, 0), QStringLiteral("Out Mode Select"), 2865);
    for (auto* c : f.UCComboHpLpS) {
        Combo(c, TableEntry(names.xoverSlopeNames, 0), QString(), 1875);
    }
    // The two crossover frequency boxes start at 20 and 20000.
    f.UCTextHpLpF[0]->Inizialize(8, QStringLiteral("20"), false, 285, 1035);
    f.UCTextHpLpF[1]->Inizialize(8, QStringLiteral("20000"), false, 285, 1035);
    Button(f.UCBtnLatency, Text("StrLOWLATENCY"), 1455, 1);

    // The PEQ strips stack their members in this order.
    auto raise = [](auto& s, size_t i) {
        // Each raise puts the widget above its siblings, so the last one in the list ends on top.
        // The EQ gain image sits over the bypass labels, which sit over the Q and bandwidth boxes,
        // which sit over the type shape.
        for (QWidget* w : {static_cast<QWidget*>(s.ShapePeqType[i]), static_cast<QWidget*>(s.LabelPeqTypeFix[i]),
                           static_cast<QWidget*>(s.LabelPeqType[i]), static_cast<QWidget*>(s.LabelPeqGain[i]),
                           static_cast<QWidget*>(s.TextPeqGain[i]), static_cast<QWidget*>(s.TextPeqFreq[i]),
                           static_cast<QWidget*>(s.LabelPeqQ[i]), static_cast<QWidget*>(s.TextPeqQ[i]),
                           static_cast<QWidget*>(s.LabelPeqBW[i]), static_cast<QWidget*>(s.TextPeqBw[i]),
                           static_cast<QWidget*>(s.ImageUpdown[i]), static_cast<QWidget*>(s.LabelQDn[i]),
                           static_cast<QWidget*>(s.LabelQUp[i]), static_cast<QWidget*>(s.ShapePeqsByp[i]),
                           static_cast<QWidget*>(s.LabelPeqsBypFix[i]), static_cast<QWidget*>(s.LabelPeqsByp[i]),
                           static_cast<QWidget*>(s.ImgEQGain[i])}) {
            w->raise();
        }
    };
    for (size_t b = 0; b < kInputBands; ++b) {
        // Every input band frame is moved to band 0's top, so all input frames share one top
        // before their members are restacked.
        SetTop(f.Inp.Frame[b], Top(f.Inp.Frame[0]));
        raise(f.Inp, b);
    }
    for (size_t b = 0; b < kOutputBands; ++b) {
        // Output band frames keep their own tops; only their members are restacked.
        raise(f.Out, b);
    }
}

void CreateFocusBoxes(EditorForm& f)
{
    // Focus boxes 1..15 are moved onto box 0's position and shown. Box 0 itself is left where it
    // is.
    for (int k = 1; k < 16; ++k) {
        f.TextFocus[At(k)]->move(f.TextFocus[0]->pos());
        f.TextFocus[At(k)]->show();
    }
}

void RefreshLanguageFrm(EditorForm& f, EditorTexts& texts, const LanguageNameTables& names, const RelabelInputs& in)
{
    Tip(f.ImageBtnPreset[0], Text("StrLoadlc"));
    Tip(f.ImageBtnPreset[1], Text("strSavelc"));
    // Tool-button index and language key pairs. Items 5 and 8..11 get no caption from this table;
    // item 8 gets a fixed RTA caption below.
    static const std::pair<int, const char*> kCaptions[] = {
        {0, "StrLoadlc"},     {1, "strSavelc"},  {2, "StrStorelc"},   {3, "StrRecalllc"},
        {14, "StrFactorylc"}, {16, "StrCopylc"}, {13, "StrSettingsLC"}, {12, "StrFWUpdatelc"},
        {4, "StrGUI"},        {15, "StrPanellc"}, {18, "StrBackuplc"}, {17, "StrRestorelc"},
        {6, "StrVersionlc"},  {7, "StrSgnGenlc"}};
    for (const auto& [item, key] : kCaptions) {
        Caption(f.LblBtn[At(item)], Text(key));
    }
    Caption(f.LabelDspApp, Text("StrPLUGINlc"));
    Caption(f.LblButtonIdentify, Text("StrIdentifylc"));
    Caption(f.LblNameTab[17], Text("StrRoutlc"));
    Caption(f.LblNameTab[16], Text("StrLevellc"));
    Caption(f.LblNameTab[2], Text("StrInputslc"));
    Caption(f.LblNameTab[3], Text("StrOutputslc"));
    // Tooltip pairs for the tool pictures. Unlike the caption table, item 5 is included here.
    static const std::pair<int, const char*> kTips[] = {
        {0, "StrLoadProgramlc"}, {1, "strSaveProgramlc"}, {2, "StrStoreProgram"}, {3, "StrRecallProgram"},
        {14, "StrRecallFactoryProgramlc"}, {16, "StrCopylc"}, {13, "StrSettingsLC"}, {12, "StrFirmwareUpdate"},
        {5, "StrAdminLogin"}, {4, "StrLockGUI"}, {15, "StrLockPanel"}, {18, "StrDeviceBackuplc"},
        {17, "StrDeviceRestorelc"}, {6, "StrAbout"}, {7, "StrSignalGeneratorlc"}};
    for (const auto& [item, key] : kTips) {
        Tip(f.ImageBtn[At(item)], Text(key));
    }
    Tip(f.ImageDspApp, Text("StrPLUGINlc"));
    Tip(f.LblButtonIdentify, Text("StrDeviceIdentifylc"));
    Tip(f.ImageBtn[8], QStringLiteral("RTA"));
    Caption(f.LblBtn[8], QStringLiteral("RTA"));

    // The page tips are rebuilt from language texts, and the first twelve page buttons are set up
    // again to carry them. Buttons 12 and 13 only have their stored tips updated here; their
    // buttons are not set up again.
    for (int k = 0; k < 12; ++k) {
        texts.PageButtonTips[At(k)] = Text("StrViewlc") + QStringLiteral("CH-") + ShortName(k);
        PageButton(f.UCBtnPage[At(k)], ShortName(k), texts.PageButtonTips[At(k)]);
    }
    texts.PageButtonTips[12] = Text("StrViewRoutingMutelc");
    texts.PageButtonTips[13] = Text("StrViewGainMuteMeterlc");

    // Online picks entry 1 of the online-state names, offline picks entry 0.
    Caption(f.LabelStatusEdit, TableEntry(names.onlineStateNames, in.online ? 1 : 0));
    Caption(f.LabelInLink, Text("StrINPLINK"));
    Caption(f.LabelOutLink, Text("StrOUTLINK"));
    Caption(f.Label10[13], Text("StrROUTINGINPUTCHTOOUTPUTCH"));
    Caption(f.Label10[47], Text("StrROUTINGOUTPUTCHTOOUTPUT"));
    // Outputs are numbered from 1, so output 0 reads "OUT1". The same text goes on Label200 4..11
    // and on LabelOutOut 8..15, which ShowChannelNames also writes.
    for (int o = 0; o < 8; ++o) {
        const QString out = Text("StrOUT") + QString::number(o + 1);
        Caption(f.Label200[At(o + 4)], out);
        Caption(f.LabelOutOut[At(o + 8)], out);
    }
    for (auto* b : f.UCBlockInp) {
        b->RefreshCaptions(names.inputBlockTitles);
    }
    for (auto* b : f.UCBlockOut) {
        b->RefreshCaptions(names.outputBlockTitles);
    }
    Caption(f.Label6[0], Text("StrKeeplinkedCHsleveloffset"));
    Caption(f.Label6[1], Text("StrKeeplinkedCHsleveloffset"));
    for (int k = 0; k < 13; ++k) {
        Caption(f.LabelGain[At(k)], Text("StrGAIN"));
        Caption(f.LabelLevel[At(k)], Text("StrLevellc"));
    }
    for (int k = 0; k < 12; ++k) {
        Caption(f.LabelMterTitle[At(k)], k < 4 ? Text("StrBeforeGainlc") : Text("StrAfterProcesslc"));
    }
    // The AEQ button is initialised directly, with the same look as Button gives it, so that its
    // caption and tip follow the language.
    f.UCButtonAEQ->Initialize(Text("StrAEQ"), 8, Text("StrOpenAutoEQ"), 0, kButtonBack, Qt::black, true, 285, 855);
    // Delay unit 0 selects the ms button and unit 1 the m button. Any other value leaves both
    // unselected.
    Button(f.UCBtnDelayUnit[0], QStringLiteral("ms"), 405, in.delayUnit == 0 ? 1 : 0, Text("StrTimems"));
    Button(f.UCBtnDelayUnit[1], QStringLiteral("m"), 405, in.delayUnit == 1 ? 1 : 0, Text("StrDistancem"));
    f.UCBtnFirEdit->eStatus(0, Text("StrEDIT"));

    Caption(f.LabelEqTitle[0], QStringLiteral("PEQ"));
    Caption(f.LabelEqTitle[1], Text("StrTARGET"));
    Caption(f.LabelEqTitle[2], Text("StrEQUALIZER"));
    Caption(f.LabelEqTitle[3], Text("StrMODE"));
    Caption(f.Label10[10], Text("StrDELAY"));
    Caption(f.Label2[8], Text("StrAdjlc"));
    Caption(f.Label3[8], Text("StrFinelc"));
    for (auto* b : f.UCBtnOpenInpEQ) {
        b->eStatus(0, Text("StrOPEN"));
    }

    // Label10 title indexes and their keys. Several titles repeat; for example, 4 and 16 both read
    // EQUALIZER.
    static const std::pair<int, const char*> kDynTitles[] = {
        {3, "StrGATE"}, {0, "StrLOUDNESSFILTER"}, {4, "StrEQUALIZER"}, {2, "StrMODE"}, {12, "StrTARGET"},
        {16, "StrEQUALIZER"}, {1, "StrRMSCOMPRESSOR"}, {7, "StrRMSCOMPRESSOR"}, {8, "StrPEAKLIMITER"},
        {15, "StrHARDLIM"}, {5, "StrPOLARITY"}, {17, "StrOUTMODE"}, {19, "StrHIGHPASSFILTER"},
        {6, "StrLOWPASSFILTER"}, {22, "StrAUTOEQ"}, {23, "StrCHANNEL"}, {24, "StrPRESET"}};
    for (const auto& [item, key] : kDynTitles) {
        Caption(f.Label10[At(item)], Text(key));
    }
    // LabelCmpPar indexes for the dynamics parameters. Indexes not listed keep whatever caption
    // they already have.
    static const std::pair<int, const char*> kParams[] = {
        {13, "StrThresholdlc"}, {20, "StrReleaselc1"}, {22, "StrAttacklc1"}, {4, "StrMaxBoostlc"},
        {0, "StrMaxBoostlc"},   {2, "StrLOW"},         {3, "StrHIGH"},       {10, "StrThresholdlc"},
        {6, "StrRatiolc"},      {8, "StrKneelc"},      {12, "StrReleaselc1"}, {16, "StrAttacklc1"},
        {18, "StrMakeuplc"},    {33, "StrThresholdlc"}, {37, "StrRatiolc"},  {35, "StrKneelc"},
        {31, "StrReleaselc1"},  {29, "StrAttacklc1"},  {27, "StrMakeuplc"},  {42, "StrThresholdlc"},
        {38, "StrReleaselc1"},  {40, "StrAttacklc1"},  {44, "StrThresholdlc"}};
    for (const auto& [item, key] : kParams) {
        Caption(f.LabelCmpPar[At(item)], Text(key));
    }

    Tip(f.ImageLoadEQ[1], Text("StrLoadTargetlc"));
    Tip(f.ImageLoadEQ[3], Text("StrLoadTargetlc"));
    Tip(f.ImageLoadEQ[0], Text("StrLoadPEQ"));
    Tip(f.ImageLoadEQ[2], Text("StrLoadPEQ"));
    Tip(f.ImageSaveEQ[0], Text("StrSavePEQlc"));
    Tip(f.ImageSaveEQ[1], Text("StrSaveTargetlc"));
    Tip(f.ImageLoadInpFirext[1], Text("StrLoadexternalFIRlc"));
    Tip(f.ImageLoadInpFirext[0], Text("StrLoadexternalFIRlc"));
    Tip(f.ImageSaveFirFix[0], Text("StrSaveFIRlc"));
    Tip(f.ImageSaveFirFix[1], Text("StrSaveFIRlc"));

    const QString latency = Text("StrLatencylc") + QStringLiteral(" [ms]");
    // The FIR info labels work in pairs: 5 and 0 show the name, 4 and 1 the latency, and 3 and 2
    // the taps.
    for (int k : {5, 0}) {
        Caption(f.LabelinpFIrInfoFix[At(k)], Text("StrNamelc"));
    }
    for (int k : {4, 1}) {
        Caption(f.LabelinpFIrInfoFix[At(k)], latency);
    }
    for (int k : {3, 2}) {
        Caption(f.LabelinpFIrInfoFix[At(k)], Text("StrTapslc"));
    }

    const QString frequency = Text("StrFrequencylc") + QStringLiteral(" [Hz]");
    Caption(f.Label1[37], frequency);
    Caption(f.Label1[3], frequency);
    Caption(f.Label1[38], Text("StrSlopeTypelc"));
    Caption(f.Label1[4], Text("StrSlopeTypelc"));
    Caption(f.Label13[23], Text("StrTypelc"));
    Caption(f.Label13[24], Text("StrTapslc"));
    Caption(f.Label13[25], latency);
    Caption(f.Label13[26], Text("StrFreqHlc") + QStringLiteral(" [Hz]"));
    Caption(f.Label13[27], Text("StrFreqLlc") + QStringLiteral(" [Hz]"));
    Caption(f.Label13[28], Text("StrWinlc"));
    Caption(f.Label13[29], Text("StrAttlc"));
    Caption(f.Label13[30], Text("StrNamelc"));
    Caption(f.LabelAppsTitle[0], Text("StrPLUGIN"));
    // Program option byte 3 selects app title 3; any other value selects title 0.
    Caption(f.LabelAppsTitle[1], TableEntry(names.appTitleNames, in.programOptionByte == 3 ? 3 : 0));
    Tip(f.ImageLoadAppFir, Text("StrLoadexternalFIRlc"));
    Caption(f.Label8[0], Text("StrLATENCY"));

    for (auto* b : f.UCBtnInpEqFlat) {
        b->eStatus(0, Text("StrFLAT"));
    }
    f.UCBtnOutEqFlat->eStatus(0, Text("StrFLAT"));
    Caption(f.LabelEqTitle[4], Text("StrCOMPARE"));
    Caption(f.LabelEqTitle[5], Text("StrLOAD"));
    Caption(f.LabelEqTitle[6], Text("StrSAVE"));
    Caption(f.LabelEqTitle[9], Text("StrCOMPARE"));
    Caption(f.LabelEqTitle[8], Text("StrLOAD"));
    Caption(f.LabelEqTitle[7], Text("StrSAVE"));
    // Only language index 0 gets the English message; every other index gets the Spanish one.
    texts.FirTapsLimitText = GetLanguageIndex() == 0 ? QStringLiteral("Please load a file with 512 taps or less.")
                                                     : QStringLiteral("Cargue un archivo con 512 taps o menos.");
}

} // namespace olvo
