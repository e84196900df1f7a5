// Tiralo as an end-to-end test drives it. The main program starts this in
// place of Bin/Tiralo (the same two words, hand-off file and token); it runs
// Tiralo's own start (RunTiralo, as main() does) with a scripted user at the
// screen, who does what a user does: chooses the loopback card through the
// measure page's menus, measures, sets the IR window and the FIR and IIR
// correction on the AEQ page's controls, saves the design with the tool
// bar's Save buttons as items of a new session, STOREs each in turn into
// the channel, verifies the last one when asked (a second measurement with
// the verify button, the channel's EQ switched on in its window, as a fresh
// device keeps it bypassed) and closes the window.
//
// The test that starts it says, through the environment:
//   OLVO_WIZARD_DRIVER_REPORT  the report file: "ok" or the step that failed,
//                              the user's faults, then the design saved;
//   OLVO_WIZARD_DRIVER_BOXES   the boxes the user expects, in order, with
//                              the answers (support/ScriptedUser.h's form);
//   OLVO_WIZARD_DRIVER_STORES  how many items are saved and STOREd (1 when
//                              unset);
//   OLVO_WIZARD_DRIVER_VERIFY  set: the last item STOREd is verified, and the
//                              report says how far the item's measured
//                              ("Before") and the verification's ("After")
//                              curves lie from the target, in the driver's
//                              own arithmetic;
//   OLVO_WIZARD_DRIVER_CURVES  with VERIFY: a file the driver writes the
//                              curves of the verify plots to, for the test's
//                              own arithmetic: one line each, a name, then
//                              pairs of hertz and dB (magnitudes) or of
//                              seconds and amplitude (impulse responses);
//   OLVO_WIZARD_DRIVER_PICTURE with VERIFY: a PNG file the driver saves the
//                              window to as the verification left it.
#include "DriverReport.h"
#include "WizardDriverScripts.h"

#include "app/WizardWiring.h"
#include "support/ScriptedUser.h"
#include "support/UserClicks.h"
#include "support/WizardSteps.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/frame/WizardForm.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/listen/FrmNameDialog.h"
#include "wizard/listen/ListenPage.h"
#include "wizard/listen/ListenPlots.h"
#include "wizard/measure/MeasureDialogs.h"
#include "wizard/measure/MeasurePage.h"
#include "wizard/state/AeqWizardEngine.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/state/WizardContext.h"
#include "platform/LoopbackAudioBackend.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace {

using namespace olvo;
using namespace olvo::wizard;
using olvo::test::Click;

// A curve's value at `f` by straight lines between its points on a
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

// The RMS distance in dB of a curve from the target, both in thirds of an
// octave (what the ear takes for the tonal balance), every sixth of an
// octave from 150 Hz to 12 kHz, once their mean difference is taken out (a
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
    Driver(WiredWizard& wizard, test::ScriptedUser& user) : w_(wizard), user_(user)
    {
        // The measurement's dialog: its Start button; a verification's with
        // the channel's EQ switched on first.
        user_.OnDialog<FrmMeasure>([this](FrmMeasure& m) {
            QTimer::singleShot(100, &m, [this, &m] {
                if (w_.Measure().MeasureMode() == kMeasureModeVerify && !m.Options()[1])
                    Click(m.OptionLabel(1));
                Click(m.UCBtnStart());
            });
        });
        // The name dialog: the next name typed, then its Save button.
        user_.OnDialog<FrmAEQSaveFile>([this](FrmAEQSaveFile& d) {
            const QString name = names_.empty() ? QStringLiteral("unexpected") : names_.front();
            if (!names_.empty())
                names_.pop_front();
            test::TypeNameAndSave(d, name);
        });
    }

    std::string Run(int stores, bool verify)
    {
        WizardForm& form = w_.Window().Form();
        if (!test::ChooseLoopbackCard(w_.Window()))
            return "the loopback card is not listed";
        Click(form.UCBtnAsio[0]);
        if (!w_.Measure().MeasureSucceeded())
            return "the measurement failed";

        Click(form.UCBtnSelPage[kPageAeq]);
        if (!test::SettleEngine(w_))
            return "the engine did not settle after the measurement";
        // The IR window by hand, in milliseconds, then the FIR and IIR type.
        test::TypeIrWindow(w_.Window(), QStringLiteral("-10"), QStringLiteral("80"));
        Click(form.LabelSelCorr[kCorrectionFirIir]);
        if (!test::SettleEngine(w_))
            return "the engine did not settle after the design";
        design_ = w_.Engine().LastDesign();
        if (design_.taps.empty() || design_.iir.freq.empty())
            return "no FIR and IIR design";

        // A new session, then one item of the design for each STORE.
        std::vector<QString> items;
        for (int i = 0; i < stores; ++i)
            items.push_back(QStringLiteral("stage %1").arg(i + 1));
        names_ = {QStringLiteral("Show")};
        names_.insert(names_.end(), items.begin(), items.end());
        Click(form.ImageBtn[3]);
        Click(form.UCBtnSelPage[kPageListen]);
        for (size_t i = 0; i < items.size(); ++i)
            Click(form.ImageBtn[1]);
        ListenPage& listen = w_.Listen();
        for (const QString& item : items) {
            int row = -1;
            for (size_t i = 0; i < listen.Rows().size(); ++i)
                if (listen.Rows()[i].name == item)
                    row = static_cast<int>(i);
            if (row < 0) {
                std::string listed;
                for (const auto& r : listen.Rows())
                    listed += " \"" + r.name.toStdString() + "\"";
                return "the saved item is not listed; the list:" + listed;
            }
            Click(SessionGrid(form)->LabelFile(row));
            Click(form.UCBtnSession[4]);
            if (!listen.ItemInDevice() || listen.DeviceItem().DeviceAeqItem != item)
                return "STORE did not put " + item.toStdString() + " into the device";
        }
        if (verify) {
            Click(form.UCBtnAsio[2]);
            if (!w_.Measure().VerifyDone() || !w_.Window().VerifyCurvesShown)
                return "the verification failed";
            const ListenCurveSet& shown = w_.ListenPlotSet().listenCurves;
            const VerifyCurveSet& checked = w_.ListenPlotSet().verifyCurves;
            before = Deviation(shown.measurementAxis.linear, shown.irCS.magnitude, shown.correctionAxis.linear,
                               shown.target);
            after = Deviation(checked.afterAxis.linear, checked.afterCS.magnitude, shown.correctionAxis.linear,
                              shown.target);
            if (before < 0 || after < 0)
                return "a curve does not cover 130 Hz to 13 kHz";
            WriteCurves(shown, checked);
            const QString picture = qEnvironmentVariable("OLVO_WIZARD_DRIVER_PICTURE");
            if (!picture.isEmpty()) {
                // As on a full HD screen, whatever screen the platform gives.
                w_.Window().resize(1920, 1080);
                QCoreApplication::processEvents();
                if (!w_.Window().grab().save(picture))
                    return "the window's picture was not saved";
            }
        }
        return "ok";
    }

    double before = -1.0;
    double after = -1.0;

    const CorrectionSource& Design() const { return design_; }

private:
    // The verify plots' magnitude curves and impulse responses as they hold them.
    static void WriteCurves(const ListenCurveSet& shown, const VerifyCurveSet& checked)
    {
        const QString path = qEnvironmentVariable("OLVO_WIZARD_DRIVER_CURVES");
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        const auto write = [&file](const char* name, const std::vector<double>& x, const std::vector<double>& y) {
            std::string line = name;
            for (size_t i = 0; i < x.size() && i < y.size(); ++i)
                line += ' ' + QString::number(x[i], 'g', 10).toStdString() + ',' +
                        QString::number(y[i], 'g', 10).toStdString();
            file.write((line + '\n').c_str());
        };
        write("before_c", shown.measurementAxis.linear, shown.irC.magnitude);
        write("before_cs", shown.measurementAxis.linear, shown.irCS.magnitude);
        write("after_c", checked.afterAxis.linear, checked.afterC.magnitude);
        write("after_cs", checked.afterAxis.linear, checked.afterCS.magnitude);
        write("equalized_c", shown.correctionAxis.linear, shown.irCEqualized.magnitude);
        write("equalized_cs", shown.correctionAxis.linear, shown.irCSEqualized.magnitude);
        write("correction", shown.correctionAxis.linear, shown.aeq.magnitude);
        write("target", shown.correctionAxis.linear, shown.target);
        write("ir_before", shown.irCTime.axis, shown.irCTime.linear);
        write("ir_after", checked.afterTimeAxis, checked.afterIr);
        write("ir_equalized", shown.irCEqualizedTime.axis, shown.irCEqualizedTime.linear);
    }

    WiredWizard& w_;
    test::ScriptedUser& user_;
    std::deque<QString> names_;
    CorrectionSource design_;
};

} // namespace

int main(int argc, char* argv[])
{
    // The measure end-to-end test's runs (WizardDriverScripts.h).
    if (qEnvironmentVariableIsSet("OLVO_WIZARD_DRIVER_SCRIPT")) {
        return test::RunWizardScript(argc, argv);
    }
    QString scriptError;
    test::ScriptedUser user(test::ParseBoxScript(qEnvironmentVariable("OLVO_WIZARD_DRIVER_BOXES"), &scriptError));
    const int stores = qEnvironmentVariableIsSet("OLVO_WIZARD_DRIVER_STORES")
                           ? qEnvironmentVariableIntValue("OLVO_WIZARD_DRIVER_STORES")
                           : 1;
    const bool verify = qEnvironmentVariableIsSet("OLVO_WIZARD_DRIVER_VERIFY");
    std::string verdict = "the wizard refused its start";
    CorrectionSource design;
    double before = -1.0, after = -1.0;
    const int code = RunTiralo(argc, argv,
                               {.messages = &user, .started = [&](WiredWizard& wizard) {
                                    user.Start();
                                    Driver driver(wizard, user);
                                    verdict = scriptError.isEmpty() ? driver.Run(stores, verify) : scriptError.toStdString();
                                    design = driver.Design();
                                    before = driver.before;
                                    after = driver.after;
                                    user.Stop();
                                    // The wizard ends as a user closes it: the link goes with it.
                                    wizard.Window().close();
                                }});
    // Written whole under a second name, then renamed: the test reads a
    // report only once it is complete.
    const QString path = qEnvironmentVariable("OLVO_WIZARD_DRIVER_REPORT");
    QFile report(path + QStringLiteral(".part"));
    if (report.open(QIODevice::WriteOnly)) {
        std::string text = DriverReportText(verdict, user, {}, {}, design);
        if (verify)
            text += "before " + std::to_string(before) + "\nafter " + std::to_string(after) + "\n";
        report.write(text.c_str());
        report.close();
        QFile::rename(report.fileName(), path);
    }
    return code == 0 && verdict == "ok" && user.Faults().empty() ? 0 : 1;
}
