#pragma once
// The main program's windows as the wizard link reaches them (the editor's
// wizard button, the latency link, the main window), for tests that run the
// link without those windows: what the link asks of them is noted in order.

#include "shell/WizardResults.h"

#include <string>
#include <vector>

namespace olvo::test {

struct RecordedWizardView {
    RecordedWizardView()
    {
        view.checkLatencyLink = [this](int slot) { calls.push_back("latency " + std::to_string(slot)); };
        view.wizardButtonLinked = [this](int slot) { calls.push_back("linked " + std::to_string(slot)); };
        view.wizardButtonReleased = [this](int slot) { calls.push_back("released " + std::to_string(slot)); };
        view.mainWindowHandle = [] { return int32_t{0x1234}; };
    }
    RecordedWizardView(const RecordedWizardView&) = delete;
    RecordedWizardView& operator=(const RecordedWizardView&) = delete;

    bool Told(const std::string& call) const
    {
        for (const std::string& c : calls) {
            if (c == call) {
                return true;
            }
        }
        return false;
    }

    WizardLinkView view;
    std::vector<std::string> calls;
};

} // namespace olvo::test
