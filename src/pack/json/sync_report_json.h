#pragma once
// A synchronisation's report as the capped child writes it and the window reads it back, and the
// progress of its reading of the video ({"syncProgress":{"positionMs":..,"durationMs":..}}, one
// line each on standard error).
#include <cstdint>
#include <string>
#include <string_view>

#include "pack/plan/sync_report.h"

namespace varneth::pack {

std::string SyncReportToJson(const SyncReport& report);
bool SyncReportFromJson(std::string_view text, SyncReport& out);

std::string SyncProgressToJson(std::int64_t positionMs, std::int64_t durationMs);
bool SyncProgressFromJson(std::string_view line, std::int64_t& positionMs,
                          std::int64_t& durationMs);

}  // namespace varneth::pack
