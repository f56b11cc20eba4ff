#include "ui/pack/pack_extraction_run.h"

#include <algorithm>

namespace varneth {

namespace {

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

pack::ExtractResult RunPackExtraction(const PackExtractionRequest& request) {
    // Entries without a choice first, then one group per chosen encoding; each group keeps the
    // list's order.
    std::map<std::optional<pack::TextEncoding>, std::vector<std::string>> groups;
    for (const std::string& entry : request.entries) {
        const auto chosen = request.sourceEncodings.find(entry);
        groups[chosen == request.sourceEncodings.end()
                   ? std::nullopt
                   : std::optional<pack::TextEncoding>(chosen->second)]
            .push_back(entry);
    }

    pack::ExtractResult total;
    pack::ExtractProgress done;  // what the groups before this one wrote
    for (auto& [source, entries] : groups) {
        pack::ExtractOptions options = request.options;
        options.entries = entries;
        options.recode.source = source;
        pack::ExtractProgress latest;
        if (request.options.progress) {
            options.progress = [&done, &latest, &report = request.options.progress](
                                   const pack::ExtractProgress& now) {
                latest = now;
                pack::ExtractProgress sum = now;
                sum.bytesWritten += done.bytesWritten;
                sum.bytesExpected += done.bytesExpected;
                sum.filesWritten += done.filesWritten;
                report(sum);
            };
        }
        pack::ExtractResult part = pack::ExtractPack(request.pack, options);
        done.filesWritten += static_cast<int>(part.written.size());
        done.bytesWritten += latest.bytesWritten;
        done.bytesExpected += latest.bytesExpected;
        total.written.insert(total.written.end(), part.written.begin(), part.written.end());
        total.skipped.insert(total.skipped.end(), part.skipped.begin(), part.skipped.end());
        if (!part.error.ok()) {
            total.error = part.error;
            break;
        }
    }
    return total;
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
        text += cancelled || !result.error.ok() ? "解压中止前已写入 " : "已解压 ";
        text += std::to_string(result.written.size()) + " 个文件：\n";
        for (const pack::WrittenFile& file : result.written)
            text += Utf8(file.file) + "\n";
    }
    if (!result.skipped.empty()) {
        text += "\n没有解压：\n";
        for (const pack::SkippedEntry& skipped : result.skipped)
            text += skipped.entry + "（" + std::string(pack::UserMessage(skipped.why)) + "）\n";
    }
    if (packDeleted)
        text += "\n字幕包已删除。";
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

}  // namespace varneth
