#pragma once
// The wizard's window texts: its language file (the base folder's
// "OlvoLanguagesAeq.ini", English and a second section in Spanish) and the
// tables of captions, tool tips and message texts built from it once, while
// the window loads. The language is the one the main program handed over;
// it does not change while the wizard runs.

#include "language/LanguageTable.h"

#include <QString>
#include <QStringList>

namespace olvo::wizard {

// LoadWizardLanguageFile: fills `table` from the base folder's language file
// (no file: the blank table). False when the file exists but cannot be used
// (unreadable, a section missing or empty): the wizard's load ends then.
bool LoadWizardLanguageFile(LanguageTable& table, const QString& baseFolder);

struct WizardTexts {
    // BuildWindowTexts
    QStringList infoPage;          // InfoPageTexts 0..8
    QStringList correctionMode;    // CorrectionModeTexts 0..1
    QStringList infoPageLabel;     // InfoPageLabelTexts 0..9
    QStringList panelTitle;        // PanelTitleTexts 0..9
    QStringList irButton;          // IrButtonTexts 0..2
    QStringList asioFrame;         // AsioFrameTexts 0..2
    QStringList irToolTip;         // IrToolTipTexts 0..5
    QStringList asioMessage;       // AsioMessageTexts 0..2
    QStringList pageButton;        // PageButtonTexts 0..3
    QStringList infoField;         // InfoFieldTexts 0..6
    QStringList deviceLabel;       // DeviceLabelTexts 0..2
    QStringList irWindowLabel;     // IrWindowLabelTexts 0..4
    QStringList plotMenu;          // PlotMenuTexts 0..5
    QStringList targetLabel;       // TargetLabelTexts 0..3
    QStringList magnLabel;         // MagnLabelTexts 0..3
    QStringList firLabel;          // FirLabelTexts 0..6
    QStringList iirLabel;          // IirLabelTexts 0..1
    QStringList postEqLabel;       // PostEqLabelTexts 0..1
    QStringList message;           // MessageTexts 0..30
    QStringList saveDialog;        // SaveDialogTexts 0..15
    QStringList settingsWindow;    // SettingsWindowTexts 0..12
    QStringList measureWindow;     // MeasureWindowTexts 0..9
    QStringList micTestWindow;     // MicTestWindowTexts 0..10

    QString session;               // StrMainBtn_2
    QString sessionListCaption;    // StrMainBtn_3
    QString asioCardNone;          // StrMainBtn_4 + " ..."
    QString enable, save, show, showTip, sessionButton0, sessionButton1, store, edit, infoHeading;
    QString enableDisable, magnUpper, phase, magnLower, phaseLower, remove, irCutWindow;
    QString editLower, deleteLower, areYouSure, doYouWantToContinue;
    QString saveProjectTip, saveInSessionTip, uploadTip, view1Tip, view2Tip, view3Tip, importIrTip, exportIrTip;
    QString frequency, frequencyCaption, freqUpper, gain;
    QString peqFrequencyTip, peqGainTip, start, stop, startTip, stopTip, slopeTip, smoothingTip, bandwidthTip,
        correctionTip, iirFrequencyTip, iirGainTip, iirQTip;
    QString deviceTab, irWindowTab, smoothingTab, importIrTab, addSession, notAvailable, targetLevel,
        numberFilters, nameLabel;

    // BuildSharedTexts
    QStringList measureButton;     // MeasureButtonTexts 0..3
    QStringList onOff;             // OnOffTexts 0..1
    QStringList noYes;             // NoYesTexts 0..1
    QString add, settings;
    QStringList axisToolTips;      // X/Y to original .. X/Y max, in the tool bar's order
};

// Tables and texts in the current language (GetLanguageText at the moment
// of the build), in the order the window's load builds them.
void BuildWindowTexts(WizardTexts& texts);
void BuildSharedTexts(WizardTexts& texts);

} // namespace olvo::wizard
