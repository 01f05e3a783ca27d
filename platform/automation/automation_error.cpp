/*
 * Gives the message text for each Automation error code the control raises, for use wherever an
 * AutomationError is reported.
 */
#include "tunebrix/automation_error.h"

namespace tunebrix {

const char* automation_message(AutomationCode code) {
    switch (code) {
        case AutomationCode::InvalidProcedureCall:
            return "Invalid procedure call or argument";
        case AutomationCode::Overflow:
            return "Overflow";
        case AutomationCode::OutOfMemory:
            return "Out of memory";
        case AutomationCode::TypeMismatch:
            return "Type mismatch";
        case AutomationCode::DllLoadFailed:
            return "Error in loading DLL";
        case AutomationCode::FileNotFound:
            return "File not found";
        case AutomationCode::ObjectDoesNotSupport:
            return "Object doesn't support this property or method";
        case AutomationCode::ArgumentNotOptional:
            return "Argument not optional";
        case AutomationCode::WrongArgumentCount:
            return "Wrong number of arguments or invalid property assignment";
        case AutomationCode::EntryPointNotFound:
            return "Can't find DLL entry point";
    }
    // Reached for a code value not listed above, such as an integer cast to AutomationCode; all
    // such codes share this generic text.
    return "Automation error";
}

}  // namespace tunebrix
