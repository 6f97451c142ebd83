#pragma once
// A data version record: data, asset and sound versions and a digest of the data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct VersionData {
  int32_t json = 0;
  int32_t assets = 0;
  int32_t sfx = 0;
  std::optional<std::string> md5;

  static const VersionData None;

  // "d" + json + "/a" + assets + "/s" + sfx.
  std::string ToString() const;
  std::string StrDisplay() const { return ToString(); }

  // From the text of a version file; None when it is not a JSON object. Missing keys keep None's values.
  static VersionData FromJsonText(std::string_view text);
  // The indented JSON object with "data", "assets", "sfx" and "datamd5", in that order.
  std::string ToJsonText() const;

  bool operator==(const VersionData&) const = default;
};
