#pragma once

#include <string>

namespace tavlen::testing {

// Task identifiers whose first eight digits, all that the tools' short identifiers show,
// tell them apart at a glance.
inline const std::string idA = "AAAAAAAA-0000-4000-8000-000000000001";
inline const std::string idB = "BBBBBBBB-0000-4000-8000-000000000002";
inline const std::string idC = "CCCCCCCC-0000-4000-8000-000000000003";
inline const std::string idD = "DDDDDDDD-0000-4000-8000-000000000004";
inline const std::string idE = "EEEEEEEE-0000-4000-8000-000000000005";

}  // namespace tavlen::testing
