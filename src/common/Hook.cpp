#include "common/Hook.h"

#include <QtGlobal>

namespace olvo {

void ReportUnwiredHook(const char* name)
{
    if (qEnvironmentVariableIsSet("OLVO_FATAL_UNWIRED_HOOKS")) {
        qFatal("Unwired hook called: %s", name);
    }
    qCritical("Unwired hook called: %s", name);
}

} // namespace olvo
