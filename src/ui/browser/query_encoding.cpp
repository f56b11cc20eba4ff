#include "ui/browser/query_encoding.h"

#include <QByteArray>

#include "text/codepage.h"

namespace varneth {

std::string PercentEncodeUtf8(std::string_view utf8) {
    // Qt keeps exactly the unreserved set by default and writes upper-case hex digits.
    const QByteArray bytes(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return bytes.toPercentEncoding().toStdString();
}

Text EncodeQueryValue(const Text& local) {
    return Text(PercentEncodeUtf8(LocalToUtf8(local)));
}

}  // namespace varneth
