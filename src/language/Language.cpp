/*
 * Changes language only for a new index, then refills name tables and relabels windows.
 */
#include "language/Language.h"

namespace olvo {

bool Language::Choose(int index)
{
    if (index == table.LanguageIndex()) {
        return false;
    }
    table.SetLanguageIndex(index);
    RefreshLanguage();
    windows.RelabelAll();
    return true;
}

} // namespace olvo
