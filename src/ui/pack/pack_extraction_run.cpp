/*
 * Turns an extraction's result into the plain text the pack window shows. An error's message comes
 * first unless the run was cancelled, then the written files' paths, each followed by its note
 * words. The skipped entries follow with their reasons, and a closing line appears when the pack
 * was deleted.
 */
#include "ui/pack/pack_extraction_run.h"

#include "pack/system/utf8_path.h"

namespace varneth {

namespace {

std::string Utf8(const std::filesystem::path& path) {
    return pack::Utf8FromPath(path);  // never throws, whatever the name holds
}

}  // namespace

std::string_view NoteWords(pack::FileNote note) {
    switch (note) {
        case pack::FileNote::Lossy:
            return "有无法解码的字节";
        case pack::FileNote::Utf8InsteadOfGb18030:
            return "有 GB18030 无法表示的字符，已写为 UTF-8";
        case pack::FileNote::Utf8InsteadOfOwn:
            return "有原编码无法表示的字符，已写为 UTF-8";
        case pack::FileNote::NotText:
            return "图形字幕，按原样写入";
    }
    // A value outside the four cases gets an empty view, so the caller adds empty brackets rather
    // than failing.
    return {};
}

std::string ExtractionSummary(const pack::ExtractResult& result, bool packDeleted) {
    std::string text;
    const bool cancelled = result.error.kind == pack::PackErrorKind::Cancelled;
    if (!result.error.ok() && !cancelled)
        text += std::string(pack::UserMessage(result.error.kind)) + "\n\n";
    if (result.written.empty()) {
        if (cancelled)
            return {};
        text += "没有写入任何文件。\n";
    } else {
        // A cancel or a failure after some files were written says those files were written before
        // the stop, rather than that all were extracted.
        text += cancelled || !result.error.ok() ? "解压中止前已写入 " : "已解压 ";
        text += std::to_string(result.written.size()) + " 个文件：\n";
        for (const pack::WrittenFile& file : result.written) {
            text += Utf8(file.file);
            for (const pack::FileNote note : file.notes)
                text += "（" + std::string(NoteWords(note)) + "）";
            text += "\n";
        }
    }
    if (!result.skipped.empty()) {
        text += "\n没有解压：\n";
        for (const pack::SkippedEntry& skipped : result.skipped)
            text += skipped.entry + "（" + std::string(pack::UserMessage(skipped.why)) + "）\n";
    }
    if (packDeleted)
        text += "\n字幕包已删除。";
    // Each block ends in newlines, so the trailing ones are cut and the text ends on its last
    // line.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}  // namespace varneth
