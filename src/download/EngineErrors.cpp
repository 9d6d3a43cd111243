#include "download/EngineErrors.h"

namespace download {

bool isUnrecoverableErrorType(ErrorType type) {
    switch (type) {
        case ErrorType::Unrecoverable:
        case ErrorType::OtherHttpOrSystem:
        case ErrorType::NotFound:
        case ErrorType::Unauthorised:
        case ErrorType::FileChanged:
            return true;
        default:
            return false;
    }
}

}  // namespace download
