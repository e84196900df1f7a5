#pragma once
// The editor's one-time control set-up and its relabelling: ranges,
// defaults, sizes and the fixed texts of every caption and tool tip in the
// current language. Texts that depend on the device's values are not set
// here.

#include "editor/EditorForm.h"

#include <QStringList>

#include <array>

namespace olvo {

struct LanguageNameTables;

struct EditorTexts {
    std::array<QString, 14> PageButtonTips;
    QString FirTapsLimitText;
};

// Once per window: the skinned controls' ranges, values, captions and sizes.
void SetUpEditorControls(EditorForm& f, EditorTexts& texts, const LanguageNameTables& names);
// The sixteen focus sinks on one spot.
void CreateFocusBoxes(EditorForm& f);

struct RelabelInputs {
    bool online = false;       // the device's active flag
    int delayUnit = 0;         // 0 ms, 1 metres
    int programOptionByte = 0; // the program's plug-in kind
};

void RefreshLanguageFrm(EditorForm& f, EditorTexts& texts, const LanguageNameTables& names,
                        const RelabelInputs& in);

// Entry `k` of a name table, or an empty text when the table is shorter:
// values from a device or a file never read outside a table.
QString TableEntry(const QStringList& table, int k);

} // namespace olvo
