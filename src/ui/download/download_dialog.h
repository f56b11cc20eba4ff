#pragma once
// The download dialog: asks where to save the file at `address`, then streams it there on a
// worker behind a progress dialog with a cancel button. Returns when the transfer has ended.
#include <functional>

#include <QString>

#include "text/text.h"

class QProgressDialog;

namespace varneth {

// `answeredBy`: the link whose answer named `address`; a relative address is resolved against it.
void RunDownloadDialog(const Text& address, const Text& answeredBy = {});

// The dialog's hand-offs to the user, which tests replace.
struct DownloadDialogHooks {
    // Where to save, offered `suggestedName`; an empty path cancels. By default a save dialog.
    std::function<QString(const QString& suggestedName)> askSavePath;
    // A failure message. By default a message box titled "信息：".
    std::function<void(const QString& text)> showMessage;
    // Called once the progress dialog is on screen (and again after the save dialog closed).
    std::function<void(QProgressDialog& progress)> progressShown;
    // Opens the pack window for a saved pack. Unset: the saved file is the end of the road, and
    // it is not looked at. By default the pack window.
    std::function<void(const QString& packPath)> openPackWindow;
};

DownloadDialogHooks DefaultDownloadDialogHooks();
void RunDownloadDialog(const Text& address, const DownloadDialogHooks& hooks,
                       const Text& answeredBy = {});

// The address as libcurl takes it: UTF-8, with spaces, control bytes and every byte outside
// ASCII percent-encoded (the program builds addresses without encoding them).
QByteArray TransferAddress(const Text& address);
// The same, with a relative address (no scheme) resolved against `answeredBy` as a browser
// resolves a redirect; an absolute address, or one with nothing to resolve it against, as is.
QByteArray TransferAddress(const Text& address, const Text& answeredBy);

// A message box with one OK button, no icon and no owner, modal to the whole program.
void ShowProgramMessage(const QString& text, const QString& title);

}  // namespace varneth
