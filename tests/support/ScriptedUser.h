#pragma once
// The person at the screen, as an end-to-end test scripts them. The test
// lists the boxes it expects, in any order, by the language key of a text they
// show, each with the answer to give; message boxes reach this as the
// programs' message sink, and the programs' own modal boxes (the crossover
// and FIR questions) are found on the screen and answered with a mouse
// click on their buttons. Dialogs the test works through itself (the
// measurement, a name to type) are given to it when they show. Anything else
// that shows is a fault: it is noted, answered no (or closed), and the test
// fails on Faults().
//
// It needs no test framework: the wizard's driver program reports the
// faults through its own report file.

#include "common/Services.h"
#include "language/FrmWarning.h"
#include "controls/SkinCommon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace olvo::test {

enum class Reply { Ok, Yes, No, YesDontAskAgain };

struct ExpectedBox {
    QString key;  // a language key of the box's text or title
    Reply reply;
    // What the user does while the box shows, before the answer.
    std::function<void()> meanwhile = {};
    // `key` is the box's own text: a text the program does not translate.
    bool literal = false;
};

// "StrMsgWarning_3=yes-dont-ask,StrMsgBox_1=ok": a script in one line, for
// a program the test starts.
inline std::vector<ExpectedBox> ParseBoxScript(const QString& line, QString* error = nullptr)
{
    std::vector<ExpectedBox> boxes;
    for (const QString& entry : line.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.trimmed().split(QLatin1Char('='));
        const QString answer = parts.value(1).trimmed();
        Reply reply = Reply::Ok;
        if (answer == QLatin1String("yes")) {
            reply = Reply::Yes;
        } else if (answer == QLatin1String("no")) {
            reply = Reply::No;
        } else if (answer == QLatin1String("yes-dont-ask")) {
            reply = Reply::YesDontAskAgain;
        } else if (answer != QLatin1String("ok")) {
            if (error != nullptr) {
                *error = QStringLiteral("bad script entry: ") + entry;
            }
            return {};
        }
        boxes.push_back({parts.value(0).trimmed(), reply});
    }
    return boxes;
}

class ScriptedUser final : public MessageSink {
public:
    explicit ScriptedUser(std::vector<ExpectedBox> script = {}) : script_(script.begin(), script.end()) {}
    ~ScriptedUser() override { Stop(); }
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    void Expect(const QString& key, Reply reply, std::function<void()> meanwhile = {})
    {
        script_.push_back({key, reply, std::move(meanwhile)});
    }
    void ExpectText(const QString& text, Reply reply) { script_.push_back({text, reply, {}, true}); }
    void Expect(const std::vector<ExpectedBox>& boxes) { script_.insert(script_.end(), boxes.begin(), boxes.end()); }

    // `act` runs once on each dialog of type D that shows, from the event
    // loop the dialog runs in; it replaces an earlier act for D.
    template <class D>
    void OnDialog(std::function<void(D&)> act)
    {
        // Shared, not copied: an act that counts its calls keeps its count.
        auto shared = std::make_shared<std::function<void(D&)>>(std::move(act));
        Driven d{std::type_index(typeid(D)), [](QWidget* w) { return dynamic_cast<D*>(w) != nullptr; },
                 [shared](QWidget* w) {
                     if (auto* dialog = dynamic_cast<D*>(w)) {
                         (*shared)(*dialog);
                     }
                 }};
        for (Driven& old : driven_) {
            if (old.type == d.type) {
                old = std::move(d);
                return;
            }
        }
        driven_.push_back(std::move(d));
    }

    // Watching the screen starts here (the application must exist). One
    // user watches at a time.
    void Start()
    {
        timer_ = std::make_unique<QTimer>();
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { Look(); });
        timer_->start(30);
        Watching() = this;
    }
    void Stop()
    {
        timer_.reset();
        if (Watching() == this) {
            Watching() = nullptr;
        }
    }

    // The user watching the screen now, if any.
    static ScriptedUser*& Watching()
    {
        static ScriptedUser* user = nullptr;
        return user;
    }

    int Show(const MessageRequest& r) override
    {
        shown.push_back(r);
        const QString texts = r.title + QLatin1Char('\n') + r.text;
        const bool question = r.buttons == MessageButtons::YesNo;
        if (const std::optional<ExpectedBox> box = Take(texts, [question](const ExpectedBox& b) {
                return question == (b.reply != Reply::Ok);
            })) {
            if (box->meanwhile) {
                box->meanwhile();
            }
            switch (box->reply) {
            case Reply::Ok: return kMessageOk;
            case Reply::No: return kMessageNo;
            default: return kMessageYes;
            }
        }
        faults_.push_back("unexpected box: " + r.text.toStdString());
        return r.buttons == MessageButtons::YesNo ? kMessageNo : kMessageOk;
    }

    // Unexpected boxes and windows, wrong answers, and the expected boxes
    // that never came. Empty when the run went as scripted.
    std::vector<std::string> Faults() const
    {
        std::vector<std::string> all = faults_;
        for (const ExpectedBox& b : script_) {
            all.push_back("expected box never shown: " + b.key.toStdString());
        }
        return all;
    }
    bool Done() const { return script_.empty(); }

    std::vector<MessageRequest> shown;

private:
    struct Driven {
        std::type_index type;
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };

    // The first box of the script that `texts` show and `fits` takes, out
    // of the script; boxes may come in any order.
    std::optional<ExpectedBox> Take(const QString& texts, const std::function<bool(const ExpectedBox&)>& fits)
    {
        for (auto it = script_.begin(); it != script_.end(); ++it) {
            if (fits(*it) && Shows(texts, *it)) {
                ExpectedBox box = *it;
                script_.erase(it);
                return box;
            }
        }
        return std::nullopt;
    }

    // A key's text with places for figures (%1, %2) matches with anything
    // in those places; a literal empty text matches a box without text.
    static bool Shows(const QString& texts, const ExpectedBox& box)
    {
        const QString text = box.literal ? box.key : GetLanguageText(box.key);
        if (box.literal && text.isEmpty()) {
            return texts.trimmed().isEmpty();
        }
        if (text.isEmpty()) {
            return false;
        }
        QStringList parts;
        for (const QString& part : text.split(QRegularExpression(QStringLiteral("%\\d")))) {
            parts.push_back(QRegularExpression::escape(part));
        }
        return QRegularExpression(parts.join(QStringLiteral(".*")), QRegularExpression::DotMatchesEverythingOption)
            .match(texts)
            .hasMatch();
    }

    // Everything a window says: its title and the texts of its labels.
    static QString TextsOf(QWidget* w)
    {
        QString all = w->windowTitle();
        for (const QLabel* l : w->findChildren<QLabel*>()) {
            all += QLatin1Char('\n') + l->text();
        }
        for (const SkinLabel* l : w->findChildren<SkinLabel*>()) {
            all += QLatin1Char('\n') + l->Caption();
        }
        return all;
    }

    static bool CaptionIs(const QString& caption, std::initializer_list<const char*> keys)
    {
        for (const char* key : keys) {
            const QString text = Text(key);
            if (!text.isEmpty() && caption.compare(text, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    }

    void Look()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (w == nullptr || !w->isVisible()) {
            return;
        }
        // A window shown again (a dialog the program keeps) is a new showing.
        std::erase_if(handled_, [](const QPointer<QWidget>& seen) { return seen.isNull() || !seen->isVisible(); });
        for (const QPointer<QWidget>& seen : handled_) {
            if (seen == w) {
                return;
            }
        }
        handled_.push_back(w);
        QPointer<QWidget> window(w);
        for (const Driven& d : driven_) {
            if (d.matches(w)) {
                // From an event of its own: the act may wait in a loop of
                // its own, and the boxes that show meanwhile still get
                // their answers.
                QTimer::singleShot(0, &alive_, [window, act = d.act] {
                    if (window) {
                        act(window);
                    }
                });
                return;
            }
        }
        const QString texts = TextsOf(w);
        const std::optional<ExpectedBox> expected = Take(texts, [](const ExpectedBox&) { return true; });
        if (!expected) {
            faults_.push_back("unexpected window: " + texts.simplified().toStdString());
            Dismiss(w);
            return;
        }
        QTimer::singleShot(0, &alive_, [this, window, box = *expected] {
            if (box.meanwhile) {
                box.meanwhile();
            }
            if (window) {
                Answer(window, box.reply);
            }
        });
    }

    void Answer(QWidget* w, Reply reply)
    {
        if (reply == Reply::YesDontAskAgain) {
            QCheckBox* check = w->findChild<QCheckBox*>();
            if (check == nullptr) {
                faults_.push_back("no \"don't ask again\" on: " + TextsOf(w).simplified().toStdString());
            } else {
                QTest::mouseClick(check, Qt::LeftButton, {}, check->rect().center());
            }
        }
        const bool yes = reply != Reply::No;
        for (WarningButton* b : w->findChildren<WarningButton*>()) {
            const bool isYes = CaptionIs(b->Caption(), {"StrYES", "StrYesUC", "StrYes", "StrOK"});
            const bool isNo = CaptionIs(b->Caption(), {"StrNO", "StrNoUC", "StrNo"});
            if ((yes && isYes) || (!yes && isNo)) {
                QTest::mouseClick(b, Qt::LeftButton, {}, b->ShapeRect().center());
                return;
            }
        }
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            const bool isYes = CaptionIs(b->text(), {"StrYES", "StrYesUC", "StrYes", "StrOK"});
            const bool isNo = CaptionIs(b->text(), {"StrNO", "StrNoUC", "StrNo"});
            if ((yes && isYes) || (!yes && isNo)) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        faults_.push_back("no button for the answer on: " + TextsOf(w).simplified().toStdString());
        Dismiss(w);
    }

    static void Dismiss(QWidget* w)
    {
        if (auto* d = qobject_cast<QDialog*>(w)) {
            QTimer::singleShot(0, d, &QDialog::reject);
        } else {
            QTimer::singleShot(0, w, &QWidget::close);
        }
    }

    std::deque<ExpectedBox> script_;
    std::vector<Driven> driven_;
    std::vector<QPointer<QWidget>> handled_;
    QObject alive_;  // the answers queued for later go with this user
    std::vector<std::string> faults_;
    std::unique_ptr<QTimer> timer_;
};

} // namespace olvo::test
