#include "platform/DiscoveryObject.h"

#include <QUdpSocket>

namespace olvo {

DiscoveryObject::DiscoveryObject(QObject* parent) : QObject(parent), socket_(new QUdpSocket(this)) {}

DiscoveryObject::~DiscoveryObject() { Stop(); }

void DiscoveryObject::Stop()
{
    if (stopped_) {
        return;
    }
    stopped_ = true;
    socket_->close();
}

} // namespace olvo
