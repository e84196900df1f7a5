/*
 * Builds the wizard's caption tables from the language table. T looks up one key, Range looks up a
 * numbered run of keys and Keys looks up a listed set, each keeping its order. Several tables
 * reuse entries of tables built earlier by index, so the build order inside BuildWindowTexts
 * matters. BuildSharedTexts reads irButton and pageButton and therefore needs BuildWindowTexts to
 * have run first.
 */
#include "wizard/state/WizardTexts.h"

#include "common/Services.h"

namespace olvo::wizard {

namespace {

QString T(const char* key) { return GetLanguageText(QString::fromLatin1(key)); }

// Keys prefix_first .. prefix_last.
QStringList Range(const char* prefix, int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i) {
        out << GetLanguageText(QString::fromLatin1(prefix) + QString::number(i));
    }
    return out;
}

QStringList Keys(std::initializer_list<const char*> keys)
{
    QStringList out;
    for (const char* k : keys) {
        out << T(k);
    }
    return out;
}

} // namespace

bool LoadWizardLanguageFile(LanguageTable& table, const QString& baseFolder)
{
    const LanguageTable::LoadOutcome outcome = table.LoadLanguageFile(baseFolder);
    // A missing file counts as success and leaves the blank table; every other outcome except
    // Loaded returns false.
    return outcome == LanguageTable::LoadOutcome::Loaded || outcome == LanguageTable::LoadOutcome::Missing;
}

void BuildWindowTexts(WizardTexts& t)
{
    t.infoPage = Range("StrInfoPage_", 0, 8);
    t.correctionMode = Keys({"strCorrectionMode_0", "strCorrectionMode_1"});
    t.infoPageLabel = Range("StrInfoPageLbl_", 0, 9);
    // Ten entries: six numbered titles, then four named keys, so index 8 holds the StrAEQ text and
    // index 9 holds StrIRTitleFrame_6.
    t.panelTitle = Range("StrIRTitleFrame_", 0, 5) + Keys({"StrSMOOTHING", "StrTARGET", "StrAEQ", "StrIRTitleFrame_6"});
    // The third button reuses panelTitle index 1, the StrIRTitleFrame_1 text, so panelTitle must
    // be built first.
    t.irButton = Keys({"StrIRBtn_0", "StrIRBtn_1"}) << t.panelTitle.at(1);
    t.asioFrame = Range("StrAsioFrame_", 0, 2);
    t.irToolTip = Range("StrIRToolTip_", 0, 5);
    t.asioMessage = Range("StrMsgIRASIO_", 0, 2);
    // Index 1 is the fixed "IR" and index 2 reuses panelTitle index 8, the StrAEQ text.
    t.pageButton = QStringList{T("StrMainBtn_0"), QStringLiteral("IR"), t.panelTitle.at(8), T("StrMainBtn_1")};
    // The keys are not in numeric order: index 3 holds StrLabelInfosFix_6 and indices 4 to 6 hold
    // _3 to _5.
    t.infoField = Keys({"StrLabelInfosFix_0", "StrLabelInfosFix_1", "StrLabelInfosFix_2", "StrLabelInfosFix_6",
                        "StrLabelInfosFix_3", "StrLabelInfosFix_4", "StrLabelInfosFix_5"});
    t.deviceLabel = QStringList{T("StrLabelDevInfo_0"), QStringLiteral("IIR"), QStringLiteral("FIR")};
    t.irWindowLabel = Range("StrLabelIRWin_", 0, 4);
    t.plotMenu = Keys({"StrUcMenu_0", "StrMAGNITUDE", "StrPHASE", "StrUcMenu_3", "StrUcMenu_4", "StrUcMenu_5"});
    t.targetLabel = QStringList{T("StrLevellc") + QStringLiteral(" [dB]"), T("StrLabelTarget_0"), T("StrPRESET"),
                                QStringLiteral("PEQ")};
    t.magnLabel = Keys({"StrMaxBoostlc", "StrLabelMagnAEQ_0", "StrLabelMagnAEQ_1", "StrLabelMagnAEQ_2"});
    t.firLabel = Keys({"StrTapslc", "StrLabelFIRAEQ_0", "StrLabelFIRAEQ_1", "StrLatencylc", "StrLabelFIRAEQ_2",
                       "StrLabelFIRAEQ_3", "StrLabelFIRAEQ_4"});
    t.iirLabel = Keys({"StrLabelFIRAEQ_5", "StrLabelFIRAEQ_6"});
    // Reuses targetLabel indices 2 and 3: the StrPRESET text and the fixed "PEQ".
    t.postEqLabel = QStringList{t.targetLabel.at(2), t.targetLabel.at(3)};
    // There are 31 entries: 2 + 18 + 1 + 10. Index 20 holds StrWrongFileFormat and index 30 holds
    // StrMsgBox_28, which saveDialog reuses next.
    t.message = QStringList{T("StrMsgBox_0"), T("StrCantstorefLC")} + Range("StrMsgBox_", 1, 18) +
                QStringList{T("StrWrongFileFormat")} + Range("StrMsgBox_", 19, 28);
    // There are 16 entries, 0 to 15. Index 7 is message index 30, and the last eight keys keep the
    // listed order _5, _6, _7, _11, _12, _8, _9, _10.
    t.saveDialog = Range("StrCaptionSave_", 0, 4) + QStringList{T("StrMainBtn_8"), T("StrSAVE"), t.message.at(30)} +
                   Keys({"StrCaptionSave_5", "StrCaptionSave_6", "StrCaptionSave_7", "StrCaptionSave_11",
                         "StrCaptionSave_12", "StrCaptionSave_8", "StrCaptionSave_9", "StrCaptionSave_10"});
    t.settingsWindow = Keys({"StrAeqSet_0", "StrPLOT", "StrAeqSet_1", "StrAeqSet_2", "StrAeqSet_3", "StrCLOSE",
                             "StrRESET", "StrAPPLY", "StrCANCEL", "StrAeqSet_4", "StrAeqSet_5", "StrAeqSet_6",
                             "StrAeqSet_7"});
    t.measureWindow = Range("strMisWin_", 0, 9);
    // Eleven entries that mix the mic window's own keys with measureWindow indices 2, 7, 8 and 9,
    // so measureWindow must already be built.
    t.micTestWindow = QStringList{T("strMicWin_0"),      T("strMicWin_1"),      t.measureWindow.at(2),
                                  T("strMicWin_2"),      t.measureWindow.at(7), t.measureWindow.at(8),
                                  t.measureWindow.at(9), T("strMicWin_3"),      T("strMicWin_4"),
                                  T("strMicWin_5"),      T("strMicWin_6")};

    t.session = T("StrMainBtn_2");
    t.sessionListCaption = T("StrMainBtn_3");
    t.asioCardNone = T("StrMainBtn_4") + QStringLiteral(" ...");
    t.enable = T("StrENABLE");
    t.save = T("StrSAVE");
    t.show = T("StrMainBtn_5");
    t.showTip = T("StrMainBtn_6");
    t.sessionButton0 = T("StrMainBtn_7");
    t.sessionButton1 = T("StrMainBtn_8");
    t.store = T("StrSTORE");
    t.edit = T("StrEDIT");
    t.infoHeading = T("StrMainBtn_9");
    t.enableDisable = T("StrEnableDisable");
    t.magnUpper = T("StrMAGNuc");
    t.phase = T("StrPHASE");
    t.magnLower = T("StrMagnlc");
    t.phaseLower = T("StrPhaselc");
    t.remove = T("StrRemoveuc");
    t.irCutWindow = T("StrIRCutWin");
    t.editLower = T("StrEditlc");
    t.deleteLower = T("StrDeletelc");
    t.areYouSure = T("StrAreyuoSure");
    t.doYouWantToContinue = T("Strdoyouwanttocontinue");
    t.saveProjectTip = T("StrSaveAEQProject");
    t.saveInSessionTip = T("StrSaveAEQinsession");
    t.uploadTip = T("StrUploadAEQ");
    t.view1Tip = T("StrView1Plot");
    t.view2Tip = T("StrView2Plot");
    t.view3Tip = T("StrView3Plot");
    t.importIrTip = T("StrImportIR");
    t.exportIrTip = T("StrExportIR");
    t.frequency = T("StrFrequencylc");
    // frequencyCaption is built from frequency and used by several tips below, so both must come
    // before those tips.
    t.frequencyCaption = t.frequency + QStringLiteral(" [Hz]");
    t.freqUpper = T("StrFREQuc");
    t.gain = T("StrGAIN");
    t.peqFrequencyTip = QStringLiteral("EQ ") + t.frequencyCaption;
    t.peqGainTip = QStringLiteral("EQ ") + T("StrGainlc") + QStringLiteral(" [dB]");
    t.start = T("StrSTART");
    t.stop = T("StrSTOPuc");
    t.startTip = T("StrSTARTlc") + t.frequencyCaption;
    t.stopTip = T("StrSTOPlc") + t.frequencyCaption;
    t.slopeTip = T("StrSlopelc") + QStringLiteral(" [dB/Oct]");
    t.smoothingTip = T("StrSmoothinglc") + QStringLiteral(" [Oct]");
    t.bandwidthTip = T("StrBandwidthlc") + QStringLiteral(" [Oct]");
    t.correctionTip = T("StrCorrectionlc") + QStringLiteral(" [%]");
    t.iirFrequencyTip = T("StrFilterlc") + QStringLiteral(" ") + t.frequencyCaption;
    t.iirGainTip = T("StrFilterlc") + QStringLiteral(" ") + T("StrGainlc") + QStringLiteral(" [dB]");
    t.iirQTip = T("StrFilterlc");
    t.deviceTab = T("StrDEVICE");
    t.irWindowTab = T("StrIRWINuc");
    t.smoothingTab = T("StrSMOOTHuc");
    t.importIrTab = T("StrIMPORTIRuc");
    t.addSession = T("StrAddSession");
    t.notAvailable = T("StrNotAvailable");
    t.targetLevel = T("StrTargetLevel");
    t.numberFilters = T("StrNumberFilters");
    t.nameLabel = T("StrNamelc");
}

void BuildSharedTexts(WizardTexts& t)
{
    // Takes irButton indices 2 and 1, where index 2 is panelTitle index 1, and pageButton index 3,
    // the StrMainBtn_1 text. Those lists are only filled by BuildWindowTexts, which must run
    // first.
    t.measureButton = QStringList{t.irButton.at(2), t.irButton.at(1), t.pageButton.at(3), T("StrMainBtn_5")};
    t.onOff = Keys({"StrOFF", "StrON"});
    t.noYes = Keys({"StrNoUC", "StrYesUC"});
    t.add = T("StrADD");
    t.settings = T("StrSettings");
    t.axisToolTips = Keys({"StrXToOriginalLC", "StrYToOriginalLC", "StrXZoomLC", "StrYZoomLC", "StrXShiftLC",
                           "StrYShiftLC", "StrXZoomOutLC", "StrYZoomOutLC", "StrXZoomInLC", "StrYZoomInLC",
                           "StrXZoomAllLC", "StrYZoomAllLC", "StrUndoLC", "StrRedoLC", "StrXMinLC", "StrYMinLC",
                           "StrXMaxLC", "StrYMaxLC"});
}

} // namespace olvo::wizard
