// The update manifest as the update check reads it: not JSON is a reader error (reported), and a
// decoded manifest always gives one verdict, whose version and address come from the manifest.
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "fuzz_support.h"
#include "services/update_checker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane;
  using Json = nlohmann::ordered_json;
  if (size == 0) return 0;
  // The first line is the running version, the rest the manifest.
  const auto [versionBytes, body] = fuzz::firstLine(fuzz::bytes(data, size));
  const QString current = QString::fromUtf8(versionBytes);
  Json manifest;
  try {
    manifest = Json::parse(body.toStdString());
  } catch (const Json::exception&) {
    return 0;
  }
  const UpdateResult result = judgeUpdateManifest(manifest, current);
  FUZZ_CHECK(result == judgeUpdateManifest(manifest, current));
  if (const auto* available = std::get_if<UpdateAvailable>(&result)) {
    FUZZ_CHECK(compareVersionDotted(current, available->version) < 0);
  }
  if (const auto* mandatory = std::get_if<UpdateMandatory>(&result)) {
    FUZZ_CHECK(compareVersionDotted(current, mandatory->version) < 0);
  }
  // The comparison is an order: antisymmetric and reflexive.
  if (manifest.is_object() && manifest.contains("windows") && manifest["windows"].is_object()) {
    const auto& windows = manifest["windows"];
    if (windows.contains("version") && windows["version"].is_string()) {
      const QString version = QString::fromStdString(windows["version"].get<std::string>());
      FUZZ_CHECK(compareVersionDotted(current, version) == -compareVersionDotted(version, current));
      FUZZ_CHECK(compareVersionDotted(version, version) == 0);
    }
  }
  return 0;
}
