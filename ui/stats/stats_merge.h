#pragma once
// The merge of two statistics sync documents ({"v":1, "log", "hist",
// "buckets", "year"}), used when both this device and the service changed
// the document since the last sync. Pure: it reads the clock only.

#include <cstdint>
#include <string>

namespace zevo::ui {

// The local document first, the remote second: on equal keys the remote
// side wins ties. Empty or invalid texts count as empty documents; the
// result is the empty text when nothing survives.
std::string mergeListeningStats(const std::string& local, const std::string& remote,
                                std::int64_t nowMs);
std::string mergeListeningStats(const std::string& local, const std::string& remote);

}  // namespace zevo::ui
