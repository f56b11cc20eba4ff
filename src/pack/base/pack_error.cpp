/*
 * Turns each PackErrorKind into the one sentence the user sees, and gives the cancel check and the
 * cancelled error that every pack operation shares.
 */
#include "pack/base/pack_error.h"

namespace varneth::pack {

std::string_view UserMessage(PackErrorKind kind) {
    switch (kind) {
        case PackErrorKind::None:
            return {};
        case PackErrorKind::Encrypted:
            return "字幕包已加密，无法解压";
        case PackErrorKind::Damaged:
            return "字幕包已损坏或不完整";
        case PackErrorKind::Unsupported:
            return "不支持的字幕包格式";
        case PackErrorKind::LimitReached:
            return "字幕包超出安全限制（文件过多、过大或嵌套过深），已停止解压";
        case PackErrorKind::DiskFull:
            return "磁盘空间不足，无法写入文件";
        case PackErrorKind::NoPermission:
            return "没有权限写入目标文件夹";
        case PackErrorKind::Cancelled:
            return "已取消";
        case PackErrorKind::NotFound:
            return "找不到字幕包或其中的文件";
        case PackErrorKind::Io:
            return "读写文件时出错";
        case PackErrorKind::TooCostly:
            return "字幕包太复杂或已损坏，已停止读取";
        case PackErrorKind::ReaderMissing:
            return "找不到读取字幕包的程序 varneth-pack（应在 Varneth 的程序文件夹中），请重新安装 "
                   "Varneth";
        case PackErrorKind::ReaderBroken:
            return "读取字幕包的程序 varneth-pack 无法运行，请重新安装 Varneth";
    }
    // Only a value outside the listed kinds gets past the switch, since every case returns; it is
    // shown as the Io sentence rather than as an empty message.
    return "读写文件时出错";
}

bool IsCancelled(const std::atomic<bool>* cancel) {
    // A relaxed load, so the flag should stand for a stop request and nothing more; a null flag
    // reads as never raised.
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

PackError CancelledError() {
    // The detail is the English log text; what the user sees comes from UserMessage(Cancelled), as
    // SyncInChild does.
    return {PackErrorKind::Cancelled, "cancelled"};
}

}  // namespace varneth::pack
