#pragma once
// The one JSON type of the project: insertion-ordered, as the stored formats are.
#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
