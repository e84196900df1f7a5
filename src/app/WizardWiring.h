#pragma once
// The wizard as the program builds it, in one place: its state, the
// correction engine, the window with its AEQ page, the listen page and its
// plots, the measure page, the settings window and every hook between them.
// Tiralo's main() calls WireWizard, and so do the tests that drive the
// program end to end; only the platform's edge (the sound cards, where the
// message boxes go, the link's transport) may differ.

#include "common/Hook.h"
#include "common/Services.h"
#include "platform/AsioDriverObject.h"
#include "platform/LoopbackAudioBackend.h"
#include "wizard/state/WizardPages.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace olvo::wizard {

class AeqPage;
class AeqWizardEngine;
class FrmWizQuelta;
class LinkTransport;
class ListenPage;
class ListenPlots;
class MeasurePage;
class WizardContext;

// The sound cards as the program folder `base` lists them: the machine's,
// and the loopback test card, playing through `processing`, when its
// settings ask for it.
std::vector<std::unique_ptr<AudioBackend>> MachineSoundCards(const QString& base, LoopbackProcessing& processing);

struct WizardEdge {
    // The wiring sets it itself: the machine's cards (and the loopback card,
    // playing through `processing`, the served device as the wizard holds it).
    std::function<std::vector<std::unique_ptr<AudioBackend>>(const QString& base, LoopbackProcessing& processing)>
        soundCards = MachineSoundCards;
    // Where the message boxes go; Qt's boxes when none is given.
    MessageSink* messages = nullptr;
    // The link's transport; the context's own client object when none is given.
    LinkTransport* transport = nullptr;
};

// The wizard's object graph; the parts are made in this order and go in
// the reverse one. The window reaches the pages through it.
class WiredWizard final : public WizardPages {
public:
    ~WiredWizard();
    WiredWizard(const WiredWizard&) = delete;
    WiredWizard& operator=(const WiredWizard&) = delete;

    WizardContext& Context() { return *context_; }
    // Every hook of the wizard that nothing wired, by name, whatever part
    // holds it (see common/Hook.h).
    std::vector<std::string> UnwiredHooks() const { return hooks_.Unwired(); }
    AeqWizardEngine& Engine() { return *engine_; }
    FrmWizQuelta& Window() { return *window_; }
    AeqPage& Aeq() { return *aeqPage_; }
    ListenPlots& ListenPlotSet() { return *listenPlots_; }
    ListenPage& Listen() { return *listenPage_; }
    MeasurePage& Measure() { return *measure_; }

    // The link to the main program, then what a wizard that died mid-
    // measurement left switched off; false when the main program is not there.
    bool Connect();

    // WizardPages: the measure page's, then the listen page's.
    bool LoadAsioChoice() override;
    void InitAsioLists() override;
    bool VerifyMeasured() override;
    bool SaveAeqToSession(const QString& pathWithoutExtension) override;
    void RefreshListenPage() override;
    void RefreshAeqInfoPanel() override;
    void ShowSaveDialog(int mode) override;
    bool LoadProject(const QString& aeqFile) override;

private:
    friend std::unique_ptr<WiredWizard> WireWizard(const QStringList&, const QString&, const QByteArray&, WizardEdge);
    WiredWizard() = default;
    class ServedDevice;

    // First: the hooks of every part made after it enlist.
    ProgramHooks hooks_;
    std::unique_ptr<MessageSink> ownMessages_;
    std::unique_ptr<WizardContext> context_;
    std::unique_ptr<ScopedServices> services_;
    std::unique_ptr<AeqWizardEngine> engine_;
    std::unique_ptr<ListenPlots> listenPlots_;
    std::unique_ptr<FrmWizQuelta> window_;
    std::unique_ptr<AeqPage> aeqPage_;
    std::unique_ptr<ListenPage> listenPage_;
    // Before the measure page, whose loopback card plays through it.
    std::unique_ptr<ServedDevice> servedDevice_;
    std::unique_ptr<MeasurePage> measure_;
};

// Tiralo's start: `words` are the program's arguments after its name (the
// device slot and the server port), `programFolder` the folder of the
// executable (the program folder's Bin), `token` the start token the main
// program gave. Every check of the start that fails gives nothing: the
// words, the program folder, the hand-off file, the language file. The
// current folder becomes the program folder; the window is loaded but not
// shown.
std::unique_ptr<WiredWizard> WireWizard(const QStringList& words, const QString& programFolder,
                                        const QByteArray& token, WizardEdge edge = {});

// Who sits at Tiralo's screen. Tiralo's main() gives a person: Qt's boxes
// and nothing done for them; the tests' driver gives its scripted user.
struct TiraloUser {
    // Where the message boxes go; Qt's boxes when null.
    MessageSink* messages;
    // Once the window shows and the link is up, from the event loop: what
    // the user does. The run ends when the window closes.
    std::function<void(WiredWizard&)> started = Unwired{"TiraloUser::started"};
};

// Tiralo from its start to its end: the token out of the environment, the
// application, WireWizard on the program's words and folder, the window
// shown and linked, the event loop. The exit code: 0, or 1 for a refused
// start.
int RunTiralo(int argc, char* argv[], const TiraloUser& user);

} // namespace olvo::wizard
