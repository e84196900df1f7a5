#pragma once
// The wizard's side of the link requests: the connection to the main
// program's wizard server, the one request-and-answer exchange, the two
// request families (link requests, and device commands wrapped in link
// request 13), and the notifications by which the main program says that the
// device changed.
//
// A notification is taken only when its number is above the last one taken
// since the connection. Its answer is the frame itself (6 bytes, addressed
// to this device, code 35), whatever reading the new hand-off file gave; a
// frame of another length gets an empty answer, one of another code the
// message "Error Cmd" and no answer, one for another device nothing. While
// an exchange waits for its answer, the main program waits for the echo: the
// echo then goes at once, and the hand-off file is read when the exchange
// has returned.
//
// The transport is the link client object (platform/WizardClient.h); tests
// give a fake.

#include "common/Hook.h"
#include "device/DeviceRequester.h"
#include "wizard/formats/WizardStartup.h"

#include <QByteArray>
#include <QObject>

#include <functional>

namespace olvo::wizard {

// The operations of the link client object the wizard uses (0 success,
// above 0 an error).
class LinkTransport {
public:
    virtual ~LinkTransport() = default;
    virtual int Connect(int port, int device, int timeoutMs) = 0;
    virtual void Disconnect() = 0;
    virtual int Send(const QByteArray& frame) = 0;
    virtual int Receive(QByteArray& answer, int length) = 0;
    virtual int Answer(const QByteArray& bytes) = 0;
};

constexpr int kConnectTimeoutMs = 2000;

// The outer frame of a link request: device, frame byte, request, value
// (big-endian), parameter. Every argument but the value must lie in 0..255;
// an empty frame otherwise.
QByteArray LinkRequestFrame(int device, int frameByte, int request, int value, int parameter);

// A device command wrapped in link request 13, with the length of the whole
// answer it waits for; an empty frame when the command's payload does not
// fit the payload buffer.
struct ForwardFrame {
    QByteArray frame;
    int answerLength = 0;
};
ForwardFrame DeviceCommandFrame(int device, uint8_t frameByte, uint8_t command, const DeviceParams& p,
                                const PayloadBuffer& payload);
// The length of the device's own answer to a command.
int DeviceAnswerLength(uint8_t command, const DeviceParams& p);

// The flags an accepted notification leaves for the next display tick.
struct NotifyFlags {
    bool refreshPending = false;
    bool stateBit0 = false;
    bool stateBit1 = false;
};

// The hand-off file read again when the main program tells of a change
// (WizardContext implements it).
class HandOffReader {
public:
    // True when the file was read and the device image renewed.
    virtual bool ReadHandOff() = 0;

protected:
    ~HandOffReader() = default;
};

class LinkClient : public QObject {
    Q_OBJECT
public:
    // `values` are the wizard's link values, renewed by every hand-off read
    // through `handOff`.
    LinkClient(LinkTransport& transport, const LinkValues& values, HandOffReader& handOff, QObject* parent = nullptr);

    // True at once when connected; otherwise connects (the last notification
    // number starts at 0 again).
    bool ConnectToServer(int port);
    // The closing's disconnect, when connected.
    void Disconnect();
    bool Connected() const { return connected_; }
    double LastNotifyNumber() const { return lastNotifyNumber_; }

    // One exchange: 0 when the answer of exactly answerLength bytes came
    // (LinkReply), 1 when not connected, another code when sending or
    // receiving failed.
    int WriteDataToServer(const QByteArray& frame, int answerLength);
    const QByteArray& LinkReply() const { return linkReply_; }
    // One link request (6 bytes, or 6 + data for requests 33 and 34, whose
    // data the caller appends through `data`); connects when needed. True
    // when the answer came and echoes device, frame byte and request.
    bool SendLinkCommand(int device, int frameByte, int request, int value, int parameter,
                         const QByteArray& data = {});
    // A device command through the main program (never connects first):
    // 0 when answered, -1 when the exchange failed or the frame could not
    // be built. The answer's device bytes are in LinkReply() from byte 8.
    int ForwardDeviceCommand(uint8_t command, const DeviceParams& p, const PayloadBuffer& payload);

    NotifyFlags& Notify() { return notify_; }

    // The client object's events.
    void ServerCommandReceived(double number, const QByteArray& bytes);
    void ServerDisconnected();

signals:
    // The main program went: the wizard's window closes and the program ends.
    void LinkEnded();

private:
    enum class Replay { Drop, WrongCode, Echo, Empty };
    Replay Decide(const QByteArray& bytes) const;
    void Handle(Replay replay, const QByteArray& bytes);

    LinkTransport& transport_;
    const LinkValues& values_;
    HandOffReader& handOff_;
    bool connected_ = false;
    double lastNotifyNumber_ = 0;
    QByteArray linkReply_;
    NotifyFlags notify_;
    bool exchanging_ = false;
};

} // namespace olvo::wizard
