// The ids of the indicators this process shows. An indicator exports its
// D-Bus objects under a path made from its id (with "-" read as "_"), so two
// indicators sharing an id would fight over one object: the second is
// refused here instead. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "shell/base/result.h"

namespace shell {

// Holds an id until destroyed.
class IndicatorIdClaim {
 public:
  IndicatorIdClaim(IndicatorIdClaim&& other) noexcept : key_(std::move(other.key_)) { other.key_.clear(); }
  IndicatorIdClaim& operator=(IndicatorIdClaim&&) = delete;
  IndicatorIdClaim(const IndicatorIdClaim&) = delete;
  IndicatorIdClaim& operator=(const IndicatorIdClaim&) = delete;
  ~IndicatorIdClaim();

 private:
  friend Result<IndicatorIdClaim> claim_indicator_id(std::string_view id);
  explicit IndicatorIdClaim(std::string key) : key_(std::move(key)) {}
  std::string key_;  // the id as the object path spells it; empty once moved from
};

// Fails when an indicator of this process already uses `id` (or its
// object-path spelling).
Result<IndicatorIdClaim> claim_indicator_id(std::string_view id);

}  // namespace shell
