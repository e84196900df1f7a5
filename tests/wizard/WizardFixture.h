#pragma once
// The wizard's context in a temporary installation folder: the shipped
// wizard language file beside it, a served device committed as a hand-off
// read would commit it, a link transport that records what the wizard sends
// and answers as a test says, and fake message boxes.

#include "device/ParameterRecord.h"
#include "support/FakeServices.h"
#include "wizard/listen/ListenPage.h"
#include "wizard/measure/MeasurePage.h"
#include "wizard/state/AeqWizardEngine.h"
#include "wizard/state/WizardContext.h"
#include "wizard/state/WizardPages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace olvo::wizard::test {

inline QByteArray ShippedWizardLanguageFile()
{
    QFile file(qEnvironmentVariable("OLVO_SOURCE_DIR") + QStringLiteral("/data/OlvoLanguagesAeq.ini"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The link client object, faked: frames are recorded and answered by
// `answer` (default: bytes 0..5 of the request, or an empty answer for a
// shorter one; a device command gets its answer length).
class FakeTransport final : public LinkTransport {
public:
    int Connect(int port, int device, int) override
    {
        connects.push_back({port, device});
        return connectResult;
    }
    void Disconnect() override { ++disconnects; }
    int Send(const QByteArray& frame) override
    {
        sent.push_back(frame);
        return sendResult;
    }
    int Receive(QByteArray& reply, int length) override
    {
        if (receiveResult != 0) {
            return receiveResult;
        }
        const QByteArray a = answer ? answer(sent.back()) : Echo(sent.back(), length);
        if (a.size() != length) {
            return 7;
        }
        reply = a;
        return 0;
    }
    int Answer(const QByteArray& bytes) override
    {
        answers.push_back(bytes);
        return 0;
    }
    static QByteArray Echo(const QByteArray& request, int length)
    {
        QByteArray a = request.left(length);
        a.resize(length, '\0');
        return a;
    }

    std::vector<std::pair<int, int>> connects;
    std::vector<QByteArray> sent;
    std::vector<QByteArray> answers;
    std::function<QByteArray(const QByteArray&)> answer;
    int connectResult = 0;
    int sendResult = 0;
    int receiveResult = 0;
    int disconnects = 0;
};

// A hand-off content for a device of `model` served on `channel`.
inline HandOffContent MakeHandOff(int model, int channel, const std::function<void(ParameterRecord&)>& edit = {},
                                  int slot = 3)
{
    HandOffContent c;
    c.device = static_cast<int16_t>(slot);
    c.channel = static_cast<int16_t>(channel);
    c.port = 50123;
    c.record.Present = true;
    c.record.Active = true;
    c.record.Name = "FOH LEFT";
    c.record.Link = LinkType::Lan;
    c.record.IpAddress = "192.168.1.20";
    c.record.ModelCode = static_cast<int16_t>(model);
    ParameterRecord p;
    if (edit) {
        edit(p);
    }
    PackParameterImage(p, c.image.data() + kImageBlockParameterStart);
    return c;
}

// A test of a part of the wizard makes the window and the parts it looks
// at; the hooks of the parts it leaves out answer nothing, where the
// program's would name themselves (the program's own wiring is checked
// through WireWizard in WizardWiringTest).
inline void LeaveOutAbsentParts(WizardHooks& hooks)
{
    VisitHooks(hooks, []<typename R, typename... Args>(std::function<R(Args...)>& hook) {
        if (!IsWired(hook))
            hook = [](Args...) { return R(); };
    });
}

// The measure and listen pages as a test's window reaches them: the real
// pages the test made (Use), and for the pages it leaves out an answer of
// nothing, as LeaveOutAbsentParts gives for the hooks. A test that watches
// a call replaces its function.
class TestPages final : public WizardPages {
public:
    void Use(wizard::MeasurePage& page)
    {
        loadAsioChoice = [&page] { return page.LoadAsioChoice(); };
        initAsioLists = [&page] { page.InitAsioLists(); };
        verifyMeasured = [&page] { return page.VerifyDone(); };
    }
    void Use(wizard::ListenPage& page)
    {
        saveAeqToSession = [&page](const QString& path) { return page.SaveAeqItem(path); };
        refreshListenPage = [&page] { page.RefreshListenSession(); };
        refreshAeqInfoPanel = [&page] { page.RefreshAeqInfoPanel(); };
        showSaveDialog = [&page](int mode) { page.showNameDialog(mode); };
        loadProject = [&page](const QString& file) { return page.LoadProject(file); };
    }

    bool LoadAsioChoice() override { return loadAsioChoice(); }
    void InitAsioLists() override { initAsioLists(); }
    bool VerifyMeasured() override { return verifyMeasured(); }
    bool SaveAeqToSession(const QString& path) override { return saveAeqToSession(path); }
    void RefreshListenPage() override { refreshListenPage(); }
    void RefreshAeqInfoPanel() override { refreshAeqInfoPanel(); }
    void ShowSaveDialog(int mode) override { showSaveDialog(mode); }
    bool LoadProject(const QString& file) override { return loadProject(file); }

    std::function<bool()> loadAsioChoice = [] { return false; };
    std::function<void()> initAsioLists = [] {};
    std::function<bool()> verifyMeasured = [] { return false; };
    std::function<bool(const QString&)> saveAeqToSession = [](const QString&) { return false; };
    std::function<void()> refreshListenPage = [] {};
    std::function<void()> refreshAeqInfoPanel = [] {};
    std::function<void(int)> showSaveDialog = [](int) {};
    std::function<bool(const QString&)> loadProject = [](const QString&) { return false; };
};

class WizardFixture : public ::testing::Test {
protected:
    WizardFixture()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Bin"));
        QDir(dir.path()).mkpath(QStringLiteral("AEQ/Tmp"));
        QFile language(dir.filePath(QStringLiteral("OlvoLanguagesAeq.ini")));
        if (language.open(QIODevice::WriteOnly)) {
            language.write(ShippedWizardLanguageFile());
        }
        LeaveOutAbsentParts(context.hooks);
    }

    void Serve(int model, int channel, const std::function<void(ParameterRecord&)>& edit = {})
    {
        context.CommitHandOff(MakeHandOff(model, channel, edit));
    }

    QTemporaryDir dir;
    FakeTransport transport;
    WizardContext context{PathsFor(dir.path()), WizardSettings{}, &transport};
    AeqWizardEngine engine{context};
    olvo::test::FakeMessageSink messages;
    ScopedServices services{&context.language, &messages};
    TestPages pages;
};

} // namespace olvo::wizard::test
