// Tiralo as an end-to-end test drives it. The main program starts this in
// place of Bin/Tiralo (the same two words, hand-off file and token); it
// builds the wizard through the program's own wiring (WireWizard, with the
// sound cards its settings list, the engine and the link as shipped), and
// then does what a user does: chooses the loopback card, measures, designs
// FIR and IIR on the AEQ page, saves the design as an item of a new session
// and STOREs it into the channel. Message boxes are answered yes and noted.
// What happened goes to the file named by OLVO_WIZARD_DRIVER_REPORT: "ok",
// or the step that failed with the boxes shown on the way.
#include "app/WizardWiring.h"
#include "controls/ApplicationSkin.h"
#include "controls/SkinCommon.h"
#include "platform/LoopbackAudioBackend.h"
#include "platform/WizardClient.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/state/AeqWizardEngine.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/listen/FrmNameDialog.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/listen/ListenPage.h"
#include "wizard/measure/MeasureDialogs.h"
#include "wizard/measure/MeasurePage.h"
#include "language/FrmWarning.h"
#include "wizard/frame/UploadConfirm.h"
#include "wizard/state/WizardContext.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMenu>
#include <QThread>
#include <QTimer>

#include <functional>
#include <string>

namespace {

using namespace olvo;
using namespace olvo::wizard;

class AnsweringMessages final : public MessageSink {
public:
    int Show(const MessageRequest& r) override
    {
        shown.push_back(r.text.toStdString());
        return r.buttons == MessageButtons::YesNo ? kMessageYes : kMessageOk;
    }
    std::vector<std::string> shown;
};

bool SpinUntil(const std::function<bool()>& done, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A modal box the wizard asks before a FIR crossover is replaced: yes.
void AnswerUploadQuestions()
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<olvo::wizard::FrmWarning*>(QApplication::activeModalWidget()))
            emit box->Button(0)->clicked();
    });
    timer->start(50);
}

class Driver {
public:
    explicit Driver(WiredWizard& wizard) : w_(wizard) {}

    std::string Run()
    {
        if (!ChooseLoopbackCard())
            return "the loopback card is not listed";
        MeasurePage& measure = w_.Measure();
        QObject::connect(&measure, &MeasurePage::DialogOpened, &measure, [](QDialog* d) {
            QTimer::singleShot(100, d, [d] {
                if (auto* m = qobject_cast<FrmMeasure*>(d))
                    m->StartClick();
            });
        });
        measure.UCBtnAsioClick(0);
        if (!measure.MeasureSucceeded())
            return "the measurement failed";

        FrmWizQuelta& window = w_.Window();
        window.SelectPage(2);
        emit window.Form().LabelSelCorr[kCorrectionFirIir]->Clicked();
        if (!Settle())
            return "the engine did not settle";
        const CorrectionSource design = w_.Engine().LastDesign();
        if (design.taps.empty() || design.iir.freq.empty())
            return "no FIR and IIR design";

        ListenPage& listen = w_.Listen();
        const auto save = [&](int mode, const char* name) {
            FrmAEQSaveFile d(w_.Context(), mode, listen.DialogPage(), w_.Aeq(), &window);
            d.Text1()->setText(QLatin1String(name));
            return d.SaveClick();
        };
        if (!save(kNameNewSession, "Show"))
            return "the session was not made";
        window.SelectPage(3);
        if (!save(kNameItem, "stage left"))
            return "the item was not saved";
        int row = -1;
        for (size_t i = 0; i < listen.Rows().size(); ++i)
            if (listen.Rows()[i].name == QStringLiteral("stage left"))
                row = static_cast<int>(i);
        if (row < 0)
            return "the saved item is not listed";
        SessionGrid(window.Form())->setSelection(row);
        AnswerUploadQuestions();
        listen.SessionButtonClick(4);
        if (!listen.ItemInDevice())
            return "STORE did not put the item into the device";
        return "ok";
    }

private:
    bool ChooseLoopbackCard()
    {
        MeasurePage& page = w_.Measure();
        const auto pick = [&](int combo, const std::function<bool(const QString&, int)>& wanted) {
            page.ComboAsioClick(combo);
            QMenu* menu = w_.Window().MenuAsio();
            const QList<QAction*> items = menu->actions();
            menu->hide();
            for (int i = 0; i < items.size(); ++i) {
                if (wanted(items.at(i)->text(), i)) {
                    page.MenuAsioItemClick(i);
                    return true;
                }
            }
            return false;
        };
        // The loopback cables output 2 back to input 1.
        return pick(0, [](const QString& text, int) { return text == QLatin1String(LoopbackAudioBackend::kDeviceName); }) &&
               pick(1, [](const QString&, int i) { return i == 0; }) &&
               pick(2, [](const QString&, int i) { return i == 1; });
    }

    // The engine's results are in and no more follow.
    bool Settle()
    {
        AeqWorkStateOwner& state = w_.Context().aeqState;
        int refreshes = 0;
        QObject guard;
        QObject::connect(&state, &AeqWorkStateOwner::ResultsChanged, &guard, [&refreshes] { ++refreshes; });
        for (int seen = -1; seen != refreshes;) {
            seen = refreshes;
            if (!SpinUntil([&] { return !state.Busy() && w_.Engine().PlotsReady(); }))
                return false;
            SpinUntil([] { return false; }, 300);
        }
        return SpinUntil([this] { return !w_.Window().TimerProcessing()->isActive(); });
    }

    WiredWizard& w_;
};

} // namespace

int main(int argc, char* argv[])
{
    const QByteArray token = WizardClient::TakeTokenFromEnvironment();
    QApplication app(argc, argv);
    ApplyApplicationSkin(app);
    QStringList words = QCoreApplication::arguments();
    words.removeFirst();
    AnsweringMessages messages;
    WizardEdge edge;
    edge.messages = &messages;
    std::unique_ptr<WiredWizard> wizard = WireWizard(words, QCoreApplication::applicationDirPath(), token, edge);
    std::string verdict = "the wizard refused its start";
    if (wizard) {
        wizard->Window().resize(1400, 900);
        wizard->Window().show();
        verdict = wizard->Connect() ? Driver(*wizard).Run() : "no link to the main program";
    }
    QFile report(qEnvironmentVariable("OLVO_WIZARD_DRIVER_REPORT"));
    if (report.open(QIODevice::WriteOnly)) {
        std::string text = verdict + "\n";
        for (const std::string& box : messages.shown)
            text += "box: " + box + "\n";
        report.write(text.c_str());
    }
    // The wizard ends as a user closes it: the link goes with it.
    wizard.reset();
    return verdict == "ok" ? 0 : 1;
}
