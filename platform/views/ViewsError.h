#pragma once
// Failures of the view widgets that go back to the caller (a picture that cannot be
// written, a clipboard that is not there). The message is Russian and says what
// failed; the caller puts its own prefix in front.
#include "MessageError.h"

namespace views {

class Error : public MessageError {
public:
    using MessageError::MessageError;
};

} // namespace views
