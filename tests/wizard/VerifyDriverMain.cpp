// Tiralo as the verify end-to-end test drives it. The main program starts
// this in place of Bin/Tiralo (the same two words, hand-off file and token);
// it builds the wizard through the program's own wiring (WireWizard, with
// the sound cards its settings list, the engine and the link as shipped) and
// does what a user does to see a correction work: chooses the loopback card,
// measures, designs FIR and IIR on the AEQ page, saves the design as an item,
// STOREs it and verifies it with a second measurement. Then it reads the
// curves the verify plot draws and works out, in its own arithmetic, how far
// "Before" and "After" lie from the target.
// The report (OLVO_WIZARD_DRIVER_REPORT): "ok" or the step that failed, the
// two deviations as "before DB" and "after DB", and every box shown.
#include "app/WizardWiring.h"
#include "controls/ApplicationSkin.h"
#include "controls/SkinCommon.h"
#include "platform/LoopbackAudioBackend.h"
#include "platform/WizardClient.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/listen/FrmNameDialog.h"
#include "wizard/listen/ListenPage.h"
#include "wizard/listen/ListenPlots.h"
#include "wizard/measure/MeasureDialogs.h"
#include "wizard/measure/MeasurePage.h"
#include "wizard/state/AeqWizardEngine.h"
#include "wizard/state/WizardContext.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMenu>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace {

using namespace olvo;
using namespace olvo::wizard;

// Notes every box; none is expected, and the test fails on any.
class NotedMessages final : public MessageSink {
public:
    int Show(const MessageRequest& r) override
    {
        shown.push_back(r.text.toStdString());
        return r.buttons == MessageButtons::YesNo ? kMessageNo : kMessageOk;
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

// A curve's value at `hz` by straight lines between its points on a
// logarithmic frequency axis; nothing outside the curve.
std::optional<double> At(const std::vector<double>& hz, const std::vector<double>& db, double f)
{
    const size_t n = std::min(hz.size(), db.size());
    for (size_t i = 1; i < n; ++i) {
        if (hz[i - 1] > 0 && hz[i - 1] <= f && f <= hz[i]) {
            const double t = std::log(f / hz[i - 1]) / std::log(hz[i] / hz[i - 1]);
            return db[i - 1] + t * (db[i] - db[i - 1]);
        }
    }
    return std::nullopt;
}

// The curve's mean level in dB over the third of an octave around `f`.
std::optional<double> ThirdOctave(const std::vector<double>& hz, const std::vector<double>& db, double f)
{
    constexpr int kPoints = 24;
    double sum = 0.0;
    for (int k = 0; k < kPoints; ++k) {
        const std::optional<double> v = At(hz, db, f * std::pow(2.0, (k + 0.5) / (3.0 * kPoints) - 1.0 / 6.0));
        if (!v)
            return std::nullopt;
        sum += *v;
    }
    return sum / kPoints;
}

// The RMS distance in dB of a curve from the target, each in thirds of an
// octave (what the ear takes for the tonal balance), at six points an octave
// from 150 Hz to 12 kHz, once their mean difference is taken out (a
// correction may move the level as a whole); -1 when a curve does not cover
// the band.
double Deviation(const std::vector<double>& hz, const std::vector<double>& db, const std::vector<double>& targetHz,
                 const std::vector<double>& target)
{
    std::vector<double> d;
    for (double f = 150.0; f <= 12000.0; f *= std::pow(2.0, 1.0 / 6.0)) {
        const std::optional<double> c = ThirdOctave(hz, db, f), t = ThirdOctave(targetHz, target, f);
        if (!c || !t)
            return -1.0;
        d.push_back(*c - *t);
    }
    double mean = 0.0;
    for (double v : d)
        mean += v / static_cast<double>(d.size());
    double sum = 0.0;
    for (double v : d)
        sum += (v - mean) * (v - mean);
    return std::sqrt(sum / static_cast<double>(d.size()));
}

class Driver {
public:
    explicit Driver(WiredWizard& wizard) : w_(wizard) {}

    std::string Run()
    {
        if (!ChooseLoopbackCard())
            return "the loopback card is not listed";
        MeasurePage& measure = w_.Measure();
        // The verification switches the channel's EQ on for its run: a
        // fresh device keeps its output EQ bypassed.
        QObject::connect(&measure, &MeasurePage::DialogOpened, &measure, [&measure](QDialog* d) {
            QTimer::singleShot(100, d, [d, &measure] {
                if (auto* m = qobject_cast<FrmMeasure*>(d)) {
                    if (measure.MeasureMode() == kMeasureModeVerify && !m->Options()[1])
                        m->OptionClick(1);
                    m->StartClick();
                }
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
        listen.SessionButtonClick(4);
        if (!listen.ItemInDevice())
            return "STORE did not put the item into the device";

        measure.UCBtnAsioClick(2);
        if (!measure.VerifyDone() || !window.VerifyCurvesShown)
            return "the verification failed";
        const ListenCurveSet& item = w_.ListenPlotSet().listenCurves;
        const VerifyCurveSet& verify = w_.ListenPlotSet().verifyCurves;
        before = Deviation(item.measurementAxis.linear, item.irCS.magnitude, item.correctionAxis.linear, item.target);
        after = Deviation(verify.afterAxis.linear, verify.afterCS.magnitude, item.correctionAxis.linear, item.target);
        return before >= 0 && after >= 0 ? "ok" : "a curve does not cover 130 Hz to 13 kHz";
    }

    double before = -1.0;
    double after = -1.0;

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
        // Line output 2 drives the device's output 2; the microphone on input 1.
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
    NotedMessages messages;
    WizardEdge edge;
    edge.messages = &messages;
    std::unique_ptr<WiredWizard> wizard = WireWizard(words, QCoreApplication::applicationDirPath(), token, edge);
    std::string verdict = "the wizard refused its start";
    double before = -1.0, after = -1.0;
    if (wizard) {
        wizard->Window().resize(1400, 900);
        wizard->Window().show();
        if (wizard->Connect()) {
            Driver driver(*wizard);
            verdict = driver.Run();
            before = driver.before;
            after = driver.after;
        } else {
            verdict = "no link to the main program";
        }
    }
    QFile report(qEnvironmentVariable("OLVO_WIZARD_DRIVER_REPORT"));
    if (report.open(QIODevice::WriteOnly)) {
        std::string text = verdict + "\nbefore " + std::to_string(before) + "\nafter " + std::to_string(after) + "\n";
        for (const std::string& box : messages.shown)
            text += "box: " + box + "\n";
        report.write(text.c_str());
    }
    // The wizard ends as a user closes it: the link goes with it.
    wizard.reset();
    return verdict == "ok" ? 0 : 1;
}
