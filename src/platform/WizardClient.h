#pragma once
// The wizard's end of the link with the main program: one TCP connection to
// 127.0.0.1 on the port of the wizard's hand-off file, in the envelopes of
// platform/WizardServerEnvelope.h. It says hello with the start token the
// main program put into the wizard's environment, numbers its requests from
// 1 on each connection, and waits for the answer of that number.
//
// Operations as the wizard's link logic uses them (results: 0 success,
// above 0 an error code):
//   Connect    connects and says hello;
//   Send       sends one request frame under the next number;
//   Receive    waits, up to the answer time-out, for the answer of the last
//              request; an answer of another length is an error, an answer
//              of an older number (one whose request timed out) is dropped;
//   Answer     answers the notification last delivered;
//   Disconnect ends the connection (no ServerDisconnected follows).
//
// Every call blocks the calling (user-interface) thread. A notification of
// the main program is delivered by ServerCommandReceived as soon as it is
// read, also while Receive waits (the main program holds back its answers
// until the notification is echoed); a handler must not start a request
// then. The loss of the connection is reported by ServerDisconnected once
// the running call has returned, never from inside it.
//
// There is no challenge: a server that closes the connection after the
// hello, or never answers, is no server; the first request fails.

#include "platform/WizardServerEnvelope.h"

#include <QByteArray>
#include <QObject>

class QTcpSocket;

namespace olvo {

constexpr int kWizardAnswerTimeoutMs = 20000;

class WizardClient : public QObject {
    Q_OBJECT
public:
    enum Result : int {
        kOk = 0,
        kNotConnected = 1,
        kNoToken = 2,
        kConnectFailed = 3,
        kSendFailed = 4,
        kTimedOut = 5,
        kClosed = 6,
        kWrongLength = 7,
        kBrokenStream = 8,
    };

    explicit WizardClient(QObject* parent = nullptr);
    ~WizardClient() override;

    // The start token handed over in the environment (hexadecimal); the
    // variable is removed from the environment at once, so no program the
    // wizard starts inherits it. Empty when it is missing or no hex text.
    static QByteArray TakeTokenFromEnvironment();
    void SetToken(const QByteArray& token) { token_ = token; }
    void SetAnswerTimeout(int ms) { answerTimeoutMs_ = ms; }
    int AnswerTimeout() const { return answerTimeoutMs_; }

    // Connects to 127.0.0.1:port within timeoutMs and says hello for
    // `device`. kNoToken without a token (nothing is tried).
    int Connect(int port, int device, int timeoutMs);
    void Disconnect();
    bool IsConnected() const;

    int Send(const QByteArray& frame);
    int Receive(QByteArray& answer, int length);
    int Answer(const QByteArray& bytes);

    // The number of the last request sent on this connection (0 after a connect).
    uint32_t LastRequestNumber() const { return lastNumber_; }

signals:
    void ServerDisconnected();
    void ServerCommandReceived(double number, const QByteArray& bytes);

private:
    void OnReadyRead();
    void OnDisconnected();
    void Drop();

    QTcpSocket* socket_ = nullptr;
    EnvelopeReader reader_;
    QByteArray token_;
    int answerTimeoutMs_ = kWizardAnswerTimeoutMs;
    uint32_t lastNumber_ = 0;
    uint32_t notifyNumber_ = 0;   // of the notification last delivered
    bool answered_ = false;       // the answer of lastNumber_ has arrived
    QByteArray answer_;
    bool closing_ = false;        // Disconnect runs: no event
    bool lost_ = false;           // the server went; the event is on its way
};

} // namespace olvo
