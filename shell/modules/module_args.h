// Decoding of a module command's JSON arguments, with the shell's argument
// error texts, and the small answer helpers every module uses.
//
// A key that is missing or null counts as absent for the optional readers:
// page scripts send `undefined` members, which JSON drops, and `null` alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/base/result.h"
#include "shell/bridge/invocation.h"

namespace shell {

using Json = nlohmann::ordered_json;

// The member `key` (nullptr when absent or null).
Result<const Json*> optional_member(const CommandInvocation& invocation, std::string_view key);
// The member `key` when it is an object (an "options" record), nullptr when
// absent or null, and an error when it is anything else.
Result<const Json*> optional_object(const CommandInvocation& invocation, std::string_view key);

Result<std::optional<std::string>> optional_string(const CommandInvocation& invocation, std::string_view key);
Result<std::optional<bool>> optional_bool(const CommandInvocation& invocation, std::string_view key);
Result<std::optional<double>> optional_number(const CommandInvocation& invocation, std::string_view key);
Result<std::uint32_t> required_uint(const CommandInvocation& invocation, std::string_view key);
// As optional_string / optional_bool, with an absent or null member an error.
Result<std::string> required_string(const CommandInvocation& invocation, std::string_view key);
Result<bool> required_bool(const CommandInvocation& invocation, std::string_view key);
Result<std::vector<std::string>> string_list(const CommandInvocation& invocation, std::string_view key);

// The member `key` of `object` (nullptr when either is absent or null).
const Json* member_in(const Json* object, std::string_view key);
// A resource number a page holds (an image, a menu), read from `value`,
// the member `key`.
Result<std::uint32_t> resource_id(const CommandInvocation& invocation, std::string_view key, const Json& value);

// Readers of a member of a nested object (an "options" record); same rules.
Result<std::optional<std::string>> optional_string_in(const CommandInvocation& invocation, const Json* object,
                                                      std::string_view key);
Result<std::optional<bool>> optional_bool_in(const CommandInvocation& invocation, const Json* object,
                                             std::string_view key);

// Answers with a JSON value, or with an error text.
void answer_json(CommandInvocation& invocation, const Json& value);
void answer_error(CommandInvocation& invocation, std::string text);

// The error of a command that this platform cannot carry out.
std::string not_supported(std::string_view command, std::string_view why);

}  // namespace shell
