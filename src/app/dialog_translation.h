#pragma once
// Qt's own dialogs and buttons (the file dialog, the message boxes' buttons, the progress
// dialog's cancel) speak the program's language: Qt's Chinese translation, as Qt ships it, is
// installed for the program's run. Where it is missing they stay in English and nothing else
// changes.
#include <QString>
#include <QTranslator>

namespace varneth {

class DialogTranslation {
  public:
    // Loads qtbase_zh_CN.qm from `folder` (by default Qt's own translations folder) and installs
    // it in the running application.
    DialogTranslation();
    explicit DialogTranslation(const QString& folder);
    ~DialogTranslation();  // removes it again
    DialogTranslation(const DialogTranslation&) = delete;
    DialogTranslation& operator=(const DialogTranslation&) = delete;

    [[nodiscard]] bool installed() const { return installed_; }

  private:
    QTranslator translator_;
    bool installed_ = false;
};

}  // namespace varneth
