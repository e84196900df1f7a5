#pragma once
// The language-dependent name tables that windows read by row (combo
// entries, menu captions, block titles), and the texts of the main window's
// own labelled items. Both are rebuilt from the language table at start-up
// and on every change of language, before the open windows relabel
// themselves; a reader takes a row at the moment it needs it.

#include "common/Services.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace olvo {

// Each list has exactly the documented number of rows after every fill.
struct LanguageNameTables {
    QStringList plotMenuNames;            // 2: plot pop-up menu items
    QStringList appTitleNames;            // 6: editor application label titles
    QStringList peqTypeNames;             // 17: by PeqFilterType code
    QStringList xoverSlopeNames;          // 23: by XoverSlope code
    QStringList firTypeNames;             // 5
    QStringList firWindowNames;           // 11
    QStringList eqInputModeNames;         // 4: by EqInputMode
    QStringList outputXoverModeNames;     // 4: by OutputXoverMode
    QStringList outputXoverModeSuffixes;  // 4: channel preset file-name suffixes
    QStringList onlineStateNames;         // 2: 0 offline, 1 online
    QStringList inputBlockTitles;         // 8: input channel block diagram
    QStringList outputBlockTitles;        // 8: output channel block diagram
    QStringList offOnNames;               // 2: 0 off, 1 on
    QStringList generatorTypeNames;       // 6
    QString muteText;
    QStringList openCloseNames;           // 2
    QStringList speedNames;               // 3: slow, mid, fast
    QStringList autoCompressorNames;      // 3
    QStringList generatorPointNames;      // 3
    QStringList generatorLabels;          // 7
    QStringList attackTimeNames;          // 3: by hard-limiter attack byte
    QString firTapLimitMessage;           // shown when a coefficient file has over 512 taps
};

// Refills every table from `lookup` in its current language.
void FillNameTables(LanguageNameTables& tables, const TextLookup& lookup);

// One caption or tool tip of the main window, by control name and index
// within its control array (-1 for a single control).
struct ControlText {
    QString control;
    int index = -1;
    QString text;
};

// What the main window shows in the current language. The shell applies it
// in its relabel callback (registered first, see Relabel.h), and once at
// load right after the tables are filled.
struct MainWindowTexts {
    QString languageMenu;           // LanguageMenu caption
    QString languageItems[2];       // LanguageItem 0 ("English") and 1 ("ESP")
    bool languageItemChecked[2] = {true, false};
    QString languageButton;         // LabelButtonLanguage caption
    QStringList plotMenuItems;      // PlotMenuItem 0..1
    QStringList peqMenuItems;       // PEQMenuItem 0..16
    QVector<ControlText> toolTips;  // ImageButton, ImgSearchDev, ImageAdd, ...
    QString guiUpdatingLabel;       // LabelGuiUpdating caption
    QString title;                  // the window title
};

MainWindowTexts BuildMainWindowTexts(const LanguageNameTables& tables, const TextLookup& lookup);

} // namespace olvo
