#pragma once
// The load button of both FIR windows: the open dialog on the program's FIR
// folder, the check of the file's name, the reading of the file and the
// message of a refused one. The window's FIR changes only after a good file.

#include "fir/FirCoefficientFile.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace olvo {

// The filter of the open dialog, "description|pattern" pairs.
extern const char* const kFirFileFilter;

// The open dialog: folder, filter and the filter shown first (0 the first,
// 1 ".txt", 2 ".csv", 3 ".saf"); the chosen path, empty when cancelled.
using FirFileChooser = std::function<QString(const QString& folder, const QString& filter, int filterIndex)>;
QString ChooseFirFile(QWidget* parent, const QString& folder, const QString& filter, int filterIndex);
// The same over the window that is modal now (the FIR window asking).
QString ChooseFirFileOverModalWindow(const QString& folder, const QString& filter, int filterIndex);

struct ImportedFirFile {
    std::vector<double> taps;   // 2 .. 512 coefficients strictly inside +-4
    QString fileTitle;          // the file's name with its extension
    char marker = 0;            // ".saf": 'A' or 'S'; text files 0
};

class FirFileImport {
public:
    FirFileImport(FirFileChooser chooser, QString firFolder, QString tapsLimitText);

    // Asks for a file and reads it. Nothing after a cancel, an empty file or
    // a refused name (the name check tells), or a bad file (told here).
    std::optional<ImportedFirFile> Import();

    // The filter the dialog opens with: the kind of the last file whose name
    // passed the check, for as long as the window lives.
    int FilterIndex() const { return filterIndex_; }

private:
    FirFileChooser chooser_;
    QString firFolder_;
    QString tapsLimitText_;
    int filterIndex_ = 0;
};

// The name a FIR window shows and stores for a file: its title without the
// extension; more than 16 characters become the first 13 and three blanks.
QString FirDisplayName(const QString& fileTitle);

// The message of a refused file, titled "StrLoadlc"; nothing for Ok.
void ShowFirFileMessage(FirFileResult result, const QString& tapsLimitText);

} // namespace olvo
