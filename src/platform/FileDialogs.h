#pragma once
// The common open and save dialogs. Callers keep their filters in the
// programs' own "description|pattern" form; the dialog shows them in Qt's.

#include <QString>

#include <memory>

class QFileDialog;
class QWidget;

namespace olvo {

// "description (x)|pattern" -> "description (pattern)": the pattern after the
// bar is what the dialog matches. A filter without exactly one bar is kept.
QString QtFileFilter(const QString& filter);

// A modal dialog on `folder`; the chosen file, empty when cancelled. A save
// dialog adds the filter's extension itself, so its overwrite question is
// asked for the file that is really written.
QString ChooseFileName(QWidget* parent, bool save, const QString& folder, const QString& filter);
// The dialog ChooseFileName shows: Qt's own (not the system's), so that it
// takes the program's look.
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, bool save, const QString& folder, const QString& filter);

} // namespace olvo
