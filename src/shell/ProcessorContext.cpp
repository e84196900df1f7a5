#include "shell/ProcessorContext.h"

#include <utility>

namespace olvo {

ProcessorContext::ProcessorContext(QString programFolder)
    : settings(LoadProgramSettings(programFolder)), programFolder_(std::move(programFolder))
{
}

} // namespace olvo
