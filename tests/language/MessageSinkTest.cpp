/*
 * Checks that QtMessageSink shows a MessageRequest as a modal QMessageBox with the request's
 * title, text and mapped icon, and returns the code of the answer given. Show blocks in the box's
 * own event loop, so each test queues a zero-delay timer before calling Show. The timer fires
 * while the box is the active modal widget, reads it, and answers it by clicking, closing or
 * pressing Escape. A second test checks that the button captions come from the lookup texts held
 * by the fake services.
 */
#include "language/QtMessageSink.h"

#include "support/FakeServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace olvo {
namespace {

// One parameter row: the request's icon and buttons, the QMessageBox icon they must map to, how
// the box is answered, and the code Show must return for that answer.
struct SinkCase {
    const char* name;
    MessageIcon icon;
    MessageButtons buttons;
    QMessageBox::Icon boxIcon;
    std::function<void(QMessageBox*)> answer;
    int result;
};

// Gives gtest the case name to print instead of a byte dump of the struct.
void PrintTo(const SinkCase& c, std::ostream* os) { *os << c.name; }

class QtMessageBoxes : public ::testing::TestWithParam<SinkCase> {};

TEST_P(QtMessageBoxes, ShowTheRequestAndReturnTheAnswer)
{
    const SinkCase& c = GetParam();
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Show only returns once the box closes, so the check has to be queued before the call; the
    // zero timer then runs inside the modal loop. ASSERT_NE here only leaves the lambda, and the
    // box then stays open.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        c.answer(box);
    });
    QtMessageSink sink;
    // The request lists the text first and the title second, as the later checks on text and title
    // show.
    EXPECT_EQ(sink.Show(MessageRequest{QStringLiteral("Wrong value"), QStringLiteral("FREQUENCY"), c.icon,
                                       c.buttons}),
              c.result);
    EXPECT_EQ(title, QStringLiteral("FREQUENCY"));
    EXPECT_EQ(text, QStringLiteral("Wrong value"));
    EXPECT_EQ(icon, c.boxIcon);
}

// Needs a box that holds the given standard button, or button() returns null.
void Click(QMessageBox* box, QMessageBox::StandardButton which) { box->button(which)->click(); }

TEST(QtMessageBoxButtons, SpeakTheProgramsLanguage)
{
    test::FakeServices services;
    services.lookup.texts[QStringLiteral("StrYES")] = QStringLiteral("S\u00CD");
    services.lookup.texts[QStringLiteral("StrNO")] = QStringLiteral("NO");
    services.lookup.texts[QStringLiteral("StrOK")] = QStringLiteral("ACEPTAR");
    QStringList captions;
    const auto read = [&captions] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* b : box->buttons()) {
            captions.push_back(b->text());
        }
        // Clicking any button closes the box, so each Show call below returns and the next one can
        // start.
        box->buttons().front()->click();
    };
    QtMessageSink sink;
    QTimer::singleShot(0, read);
    sink.Show(MessageRequest{QStringLiteral("?"), QStringLiteral("SALIR"), MessageIcon::None, MessageButtons::YesNo});
    QTimer::singleShot(0, read);
    sink.Show(MessageRequest{QStringLiteral("!"), QStringLiteral("ERROR"), MessageIcon::None, MessageButtons::Ok});
    // The Yes/No box adds "SÍ" and "NO" and the Ok box adds "ACEPTAR". Sorting leaves exactly
    // three captions and makes the check ignore the order in which a box lists its buttons.
    captions.sort();
    EXPECT_EQ(captions, (QStringList{QStringLiteral("ACEPTAR"), QStringLiteral("NO"), QStringLiteral("S\u00CD")}));
}

// Closing an Ok box still counts as kMessageOk, and Escape on a Yes/No box counts as kMessageNo.
// The last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Sink, QtMessageBoxes,
    ::testing::Values(
        SinkCase{"OkExclamation", MessageIcon::Exclamation, MessageButtons::Ok, QMessageBox::Warning,
                 [](QMessageBox* b) { Click(b, QMessageBox::Ok); }, kMessageOk},
        SinkCase{"OkCritical", MessageIcon::Critical, MessageButtons::Ok, QMessageBox::Critical,
                 [](QMessageBox* b) { b->close(); }, kMessageOk},
        SinkCase{"Yes", MessageIcon::None, MessageButtons::YesNo, QMessageBox::NoIcon,
                 [](QMessageBox* b) { Click(b, QMessageBox::Yes); }, kMessageYes},
        SinkCase{"No", MessageIcon::None, MessageButtons::YesNo, QMessageBox::NoIcon,
                 [](QMessageBox* b) { Click(b, QMessageBox::No); }, kMessageNo},
        SinkCase{"EscapeAnswersNo", MessageIcon::Information, MessageButtons::YesNo,
                 QMessageBox::Information,
                 [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, kMessageNo}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace olvo
