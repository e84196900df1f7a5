#pragma once
// The main program's side of the link with the auto-EQ wizard: the start of
// the wizard with its hand-off file, the server events (a client connected,
// gone, a request received), the dispatch of requests and their answers,
// the device command pass-through and the notification of the wizard.
//
// Only a client that first presents the token this program put into the
// environment of the wizard it started, for the device it was started for,
// is served; any other connection is closed without an answer. Frames ride
// in the envelopes of platform/WizardServerEnvelope.h.

#include "platform/DspToolObject.h"
#include "platform/WizardServerEnvelope.h"
#include "shell/ShellState.h"
#include "shell/WizardResults.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <deque>
#include <optional>

namespace olvo {

class ProcessorContext;
class WizardServer;

// How long a notification waits for the wizard's echo.
constexpr int kNotifyAnswerTimeoutMs = 5000;

class WizardLink : public QObject {
    Q_OBJECT
public:
    WizardLink(ProcessorContext& context, WizardLinkView& view, QObject* parent = nullptr);
    ~WizardLink() override;

    // Takes the server's events from now on (nullptr: none).
    void Attach(WizardServer* server);

    // Writes the hand-off file and starts the wizard program of the program
    // folder's Bin/ for the device's editor channel, with the device index
    // and the server port as its two arguments and a fresh token in its
    // environment. False when it did not start (the hand-off file is then
    // removed).
    bool StartWizard(int slot);
    // A fresh token for a wizard serving `slot`; the previous one no longer
    // opens the link. StartWizard calls it.
    QByteArray IssueToken(int slot);
    // The hand-off file for the device's channel, replacing any previous one.
    bool WriteWizardHandoff(int slot, int channel);

    // Sends a frame to a client and reads its answer of `answerLength` bytes
    // into LinkReplyBuffer(). 0 when answered; 1 when the client is not
    // connected; another non-zero status when sending or reading failed (the
    // client is then marked not connected).
    int WriteDataToClient(int client, const QByteArray& frame, int answerLength);
    // Sends [slot, mark, command, 0, 0, value] to the wizard of the device;
    // true when no wizard serves it, or when the answer echoes the device,
    // 0x90 and the command. Codes other than 35 and 18..21 are not sent: false.
    bool NotifyWizardClient(int slot, uint8_t mark, uint8_t command, uint8_t value);
    const QByteArray& LinkReplyBuffer() const { return linkReplyBuffer_; }

    // The server's events, as the link objects deliver them.
    void ServerClientConnected(int client);
    void ServerClientDisconnected(int client);
    // Drops a repeated or older request number; otherwise runs RequestReplay
    // and sends its answer.
    void ServerClientCommandReceived(int client, double number, const QByteArray& frame);
    // Executes one request; the answer to send (possibly empty), or nothing
    // when the request gets no answer.
    std::optional<QByteArray> RequestReplay(int client, const QByteArray& frame);

    WizardResults& Results() { return results_; }

private:
    struct Connection {
        EnvelopeReader reader;
        std::deque<Envelope> queued;  // read while a notification waited for its echo
        int client = 0;               // the device index once the token was accepted
        uint32_t notifyNumber = 0;    // the last notification's number; 0 again at the hello
    };

    void OnConnected(int raw);
    void OnDisconnected(int raw);
    void OnData(int raw, const QByteArray& bytes);
    // Handles what every connection has sent, one request after the other
    // (a request arriving inside a handler waits for it to end).
    void Drain();
    bool ProcessPending(int raw);
    bool AcceptHello(int raw, const Envelope& hello);
    int RawOf(int client) const;
    QByteArray ForwardWizardDeviceCommand(int client, const QByteArray& frame);

    ProcessorContext& context_;
    WizardLinkView& view_;
    DspToolObject analysis_;
    WizardResults results_;
    WizardServer* server_ = nullptr;
    std::array<Connection, kWizardClients> connections_{};  // by the server's connection index
    QByteArray token_;
    int tokenDevice_ = 0;
    bool waitingForAnswer_ = false;
    bool draining_ = false;
    QByteArray linkReplyBuffer_;
};

} // namespace olvo
