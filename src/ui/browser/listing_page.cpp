#include "ui/browser/listing_page.h"

#include "text/codepage.h"
#include "text/text_ops.h"
#include "web/fetch_text.h"

namespace varneth {

const char* const kListingPattern =
    R"re(<a href="(.*?)" target="_blank" title="(.*?)"><b>[\s\S]*?)re"
    R"re(<span class="glyphicon glyphicon-time"></span> (.*?)</td>)re";

namespace {

// The final response's status line ("HTTP/1.1 503 ...") names a client or server error. A
// blocked or overloaded site answers with such a page; it holds no rows, yet it is no listing.
bool IsHttpError(const Text& headers) {
    const std::string& block = headers.str();
    const std::size_t space = block.find(' ');
    if (block.rfind("HTTP/", 0) != 0 || space == std::string::npos || space + 3 > block.size())
        return false;
    const char first = block[space + 1];
    return first == '4' || first == '5';
}

}  // namespace

std::vector<ListingRow> RowsOf(const PatternMatcher& matcher) {
    const int count = matcher.MatchCount();
    std::vector<ListingRow> rows;
    rows.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (int i = 1; i <= count; ++i) {
        rows.push_back({matcher.SubmatchText(i, 1), Decimal(i), matcher.SubmatchText(i, 2),
                        matcher.SubmatchText(i, 3)});
    }
    return rows;
}

ListingPage LoadListingPage(const Text& pageAddress) {
    // Asking for the response's header block changes nothing on the wire.
    Text headers;
    const Text page = FetchText(pageAddress, 0, {}, nullptr, nullptr, nullptr, &headers);
    ListingPage result;
    result.matcher = std::make_unique<PatternMatcher>();
    result.matcher->Search(kListingPattern, page);
    result.rows = RowsOf(*result.matcher);
    result.arrived = !page.empty() && !IsHttpError(headers);
    return result;
}

Text PageLabelText(int page) {
    return Local("第  ") + Decimal(page) + Local("  页");
}

}  // namespace varneth
