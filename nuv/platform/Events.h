// File: nuv/platform/Events.h
// The framework's plain notification event: a handler called with the sender.
#pragma once

#include <functional>

namespace nuv {

class TObject;

// A notification handler, called with the object that raised the event.
using TNotifyEvent = std::function<void(TObject* Sender)>;

}  // namespace nuv
