#pragma once
// Errors of the workbook layer: a file that cannot be written or read, a sheet
// name the format does not allow, rows written out of order. The message carries
// the library's own text where there is one.
#include "MessageError.h"

namespace xlsx {

class Error : public MessageError {
public:
    using MessageError::MessageError;
};

} // namespace xlsx
