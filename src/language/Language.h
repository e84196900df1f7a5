#pragma once
// Owner of the main program's language state: the table with the current
// language, the name tables and the relabel pass. The shell holds one in its
// context, installs `table` as the process-wide lookup, and drives it:
//
//   at load:  table.SetLanguageIndex(saved choice);
//             Load(programFolder);         // then show the Spanish menu item
//             ...language-independent tables...
//             RefreshLanguage();           // then apply MainWindow()
//   on the language menu:  Choose(index);  // relabels every open window

#include "language/LanguageTable.h"
#include "language/NameTables.h"
#include "language/Relabel.h"

namespace olvo {

class Language {
public:
    LanguageTable table;
    LanguageNameTables names;
    RelabelRegistry windows;

    LanguageTable::LoadOutcome Load(const QString& programFolder)
    {
        return table.LoadLanguageFile(programFolder);
    }

    // Refills the name tables in the current language.
    void RefreshLanguage() { FillNameTables(names, table); }

    // The main window's captions and tool tips in the current language.
    MainWindowTexts MainWindow() const { return BuildMainWindowTexts(names, table); }

    // The language menu: choosing the current language does nothing (false);
    // otherwise the language changes, the tables are refilled and every
    // registered window relabels. The choice is saved with the session.
    bool Choose(int index);
};

// The two answers of the programs' own yes/no boxes and the "do not ask
// again" choice of the crossover-mode box (kept for the run only, never
// saved). The windows that show the boxes reach it through the context.
struct WarningState {
    qint32 result = kMessageNo;  // WarningBoxResult: kMessageYes or kMessageNo
    qint16 dontAskAgain = 0;     // WarningDontAskAgain: 0 ask, 1 do not ask
};

} // namespace olvo
