/*
 * Turns a failed system call's error code into a pack error by testing its portable condition in a
 * fixed order: busy, then disk full or quota, then no permission, then not found, with Io for
 * anything else.
 */
#include "pack/system/system_error.h"

#include <string>

#include "pack/system/native_files.h"

namespace varneth::pack {

PackError ErrorFromSystem(std::error_code code, std::string_view what) {
    // Comparing the default condition lets both systems' native codes match the same errc values.
    const std::error_condition condition = code.default_error_condition();
    if (condition == std::errc::device_or_resource_busy) {
        // Windows: another program holds the file open and shares it with nobody.
        return {PackErrorKind::NoPermission,
                std::string(what) + ": the file is open in another program"};
    }
    // Every kind except the busy case keeps the system's own message after `what`.
    std::string detail = std::string(what) + ": " + code.message();
    if (condition == std::errc::no_space_on_device || condition == std::errc::file_too_large ||
        native::IsQuotaExceeded(code)) {
        return {PackErrorKind::DiskFull, detail};
    }
    if (condition == std::errc::permission_denied ||
        condition == std::errc::operation_not_permitted ||
        condition == std::errc::read_only_file_system) {
        return {PackErrorKind::NoPermission, detail};
    }
    if (condition == std::errc::no_such_file_or_directory ||
        condition == std::errc::not_a_directory) {
        return {PackErrorKind::NotFound, detail};
    }
    return {PackErrorKind::Io, detail};
}

}  // namespace varneth::pack
