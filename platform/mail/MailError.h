#pragma once
// A failure of the mail layer; message() holds the Russian text for the user.
#include "MessageError.h"

namespace mail {

class Error : public MessageError {
public:
    using MessageError::MessageError;
};

} // namespace mail
