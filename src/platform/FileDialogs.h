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

// ---- The folder browser ----
// `start` and `root` name a folder by its path or, as a number, a special
// folder of the user's (0 the desktop, 5 the documents, 40 the home folder,
// 17 the drives: the file system's root); empty for none. The dialog
// selects the start folder, or the root when no start is given; one
// trailing separator of a start path is dropped first.
QString FolderBrowseStart(const QString& start, const QString& root);
// A modal folder dialog titled `title`; files are listed too when
// `includeFiles`. The chosen folder's path, empty when cancelled.
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& start = QString(),
                        const QString& root = QString(), bool includeFiles = false);
std::unique_ptr<QFileDialog> MakeFolderDialog(QWidget* owner, const QString& title, const QString& start,
                                              const QString& root, bool includeFiles);

} // namespace olvo
