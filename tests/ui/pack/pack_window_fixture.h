#pragma once
// What the pack window tests open: packs such as uploads hold (one subtitle per language, each in
// its group's encoding, names in code page 936 without the UTF-8 flag), written at test time, and
// a recorder that stands in for the window's message boxes and file pickers.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QStringList>

#include "demo_packs.h"
#include "encoded_text.h"
#include "support/pack_writers.h"
#include "ui/pack/pack_window_hooks.h"

namespace varneth::testing {

inline std::string Encode(const std::string& utf8, const char* encoding) {
    return demo::EncodeUtf8As(utf8, encoding).value_or(std::string());
}

inline std::string Srt(const std::string& text) {
    return "1\r\n00:00:01,000 --> 00:00:03,000\r\n" + text + "\r\n\r\n2\r\n00:00:04,000 --> " +
           "00:00:06,000\r\n" + text + "\r\n\r\n";
}

inline const char* const kSimplified = "我们没有多少时间了。这不是你的错。";
inline const char* const kTraditional = "我們沒有多少時間了。這不是你的錯。聽到了嗎？";

// One upload: 简体 in GB18030, 繁体 in Big5, 双语 in UTF-8, English, and a note.
inline std::vector<demo::PackFile> UploadFiles() {
    return {
        {"readme.txt", "Release notes\r\n"},
        {"Movie.English.srt", Srt("We don't have much time.")},
        {"Movie.繁体.srt", Encode(Srt(kTraditional), "BIG5")},
        {"Movie.双语.srt", Srt(std::string(kSimplified) + "\r\nWe don't have much time.")},
        {"Movie.简体.srt", Encode(Srt(kSimplified), "GB18030")},
    };
}

inline std::filesystem::path WritePackFile(const QString& folder, const std::string& name,
                                           const std::string& bytes) {
    const std::filesystem::path path = std::filesystem::path(folder.toStdString()) / name;
    WriteFile(path.string(), bytes);
    return path;
}

// Stands in for the window's message boxes and pickers.
struct PackWindowRecorder {
    QStringList messages;
    QString video;                  // what "按视频命名…" picks
    QString folder;                 // what "浏览…" picks
    QStringList foldersPickedFrom;  // where the folder pickers opened

    PackWindowHooks Hooks() {
        PackWindowHooks hooks;
        hooks.showMessage = [this](QWidget*, const QString& text) { messages << text; };
        hooks.pickVideo = [this](QWidget*, const QString&) { return video; };
        hooks.pickFolder = [this](QWidget*, const QString& start) {
            foldersPickedFrom << start;
            return folder;
        };
        return hooks;
    }
};

inline QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace varneth::testing
