/*
 * Decodes a command's JSON arguments and sends its answers. Every top-level reader first passes
 * through argument_object, which refuses a raw-byte payload or a payload that is not an object. It
 * then uses member_in, so a missing key and a null key are both treated as absent. The typed
 * readers turn a member of the wrong type into an argument_error of the form "expected X, found
 * T". The required variants also report "missing required key". answer_json and answer_error
 * resolve the call's reply.
 */
#include "shell/modules/module_args.h"

#include <cmath>
#include <limits>

namespace shell {

namespace {

// The argument object, or the error naming `key` when the call sent none.
Result<const Json*> argument_object(const CommandInvocation& invocation, std::string_view key) {
  // Raw bytes are tested before the object check, so such a call gets its own message rather than
  // the generic "not a JSON object" one.
  if (invocation.raw_arguments)
    return Error{argument_error(invocation.command, key, "the arguments are raw bytes, not a JSON object")};
  if (!invocation.arguments.is_object())
    return Error{argument_error(invocation.command, key, "the arguments are not a JSON object")};
  return &invocation.arguments;
}

// For example, expected("a string", Json(5)) gives "expected a string, found number", using
// nlohmann's type name for the value found.
std::string expected(std::string_view what, const Json& found) {
  return "expected " + std::string(what) + ", found " + found.type_name();
}

}  // namespace

// A null or non-object `object` yields nullptr rather than an error. This lets the nested readers
// take the result of optional_object, which is nullptr when the options record is absent.
const Json* member_in(const Json* object, std::string_view key) {
  if (!object || !object->is_object()) return nullptr;
  auto it = object->find(std::string(key));
  if (it == object->end() || it->is_null()) return nullptr;
  return &*it;
}

// Any error from argument_object passes through unchanged; otherwise the result is the member or
// nullptr, never an error.
Result<const Json*> optional_member(const CommandInvocation& invocation, std::string_view key) {
  Result<const Json*> args = argument_object(invocation, key);
  if (!args) return args;
  return member_in(args.value(), key);
}

// This fails only when the member is present and not an object, so an absent or null member still
// returns nullptr and a caller can read defaults from it.
Result<const Json*> optional_object(const CommandInvocation& invocation, std::string_view key) {
  Result<const Json*> value = optional_member(invocation, key);
  if (value && value.value() && !value.value()->is_object())
    return Error{argument_error(invocation.command, key, "expected an object")};
  return value;
}

// `object` may be nullptr. In that case member_in finds nothing, and every key reads as absent,
// not as an error.
Result<std::optional<std::string>> optional_string_in(const CommandInvocation& invocation, const Json* object,
                                                      std::string_view key) {
  const Json* value = member_in(object, key);
  if (!value) return std::optional<std::string>{};
  if (!value->is_string()) return Error{argument_error(invocation.command, key, expected("a string", *value))};
  return std::optional<std::string>(value->get<std::string>());
}

Result<std::optional<bool>> optional_bool_in(const CommandInvocation& invocation, const Json* object,
                                             std::string_view key) {
  const Json* value = member_in(object, key);
  if (!value) return std::optional<bool>{};
  if (!value->is_boolean()) return Error{argument_error(invocation.command, key, expected("a boolean", *value))};
  return std::optional<bool>(value->get<bool>());
}

// The unpacking is needed because argument_object yields Result<const Json*> and the return type
// differs, so only the error is carried across.
Result<std::optional<std::string>> optional_string(const CommandInvocation& invocation, std::string_view key) {
  Result<const Json*> args = argument_object(invocation, key);
  if (!args) return Error{args.error()};
  return optional_string_in(invocation, args.value(), key);
}

Result<std::optional<bool>> optional_bool(const CommandInvocation& invocation, std::string_view key) {
  Result<const Json*> args = argument_object(invocation, key);
  if (!args) return Error{args.error()};
  return optional_bool_in(invocation, args.value(), key);
}

// Both integer and floating JSON numbers pass is_number, and each is read as a double, so 3 and
// 3.0 give the same result.
Result<std::optional<double>> optional_number(const CommandInvocation& invocation, std::string_view key) {
  Result<const Json*> value = optional_member(invocation, key);
  if (!value) return Error{value.error()};
  if (!value.value()) return std::optional<double>{};
  if (!value.value()->is_number())
    return Error{argument_error(invocation.command, key, expected("a number", *value.value()))};
  return std::optional<double>(value.value()->get<double>());
}

Result<std::string> required_string(const CommandInvocation& invocation, std::string_view key) {
  Result<std::optional<std::string>> value = optional_string(invocation, key);
  if (!value) return Error{value.error()};
  if (!value.value()) return Error{argument_error(invocation.command, key, "missing required key")};
  // The inner optional is moved out, so the string is not copied a second time.
  return *std::move(value).value();
}

Result<bool> required_bool(const CommandInvocation& invocation, std::string_view key) {
  Result<std::optional<bool>> value = optional_bool(invocation, key);
  if (!value) return Error{value.error()};
  if (!value.value()) return Error{argument_error(invocation.command, key, "missing required key")};
  return *value.value();
}

// This accepts an unsigned integer up to 4294967295, or a float that is whole, non-negative and
// within that range. For example, 7 and 7.0 give 7, while 7.5, 1e10 and -1 all fail. nlohmann
// parses -1 as a signed integer, so neither branch takes it.
Result<std::uint32_t> required_uint(const CommandInvocation& invocation, std::string_view key) {
  Result<const Json*> value = optional_member(invocation, key);
  if (!value) return Error{value.error()};
  if (!value.value()) return Error{argument_error(invocation.command, key, "missing required key")};
  const Json& number = *value.value();
  if (number.is_number_unsigned() && number.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max())
    return static_cast<std::uint32_t>(number.get<std::uint64_t>());
  if (number.is_number_float()) {
    double d = number.get<double>();
    if (d >= 0 && d <= std::numeric_limits<std::uint32_t>::max() && std::floor(d) == d)
      return static_cast<std::uint32_t>(d);
  }
  return Error{argument_error(invocation.command, key, "expected an unsigned 32-bit integer")};
}

// Unlike required_uint, this takes no floats: 3.0 is rejected as a resource id, while 3 is
// accepted.
Result<std::uint32_t> resource_id(const CommandInvocation& invocation, std::string_view key, const Json& value) {
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max())
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
  return Error{argument_error(invocation.command, key, "expected a resource id")};
}

// An empty array gives an empty list. The first item that is not a string rejects the whole list
// and names that item's type.
Result<std::vector<std::string>> string_list(const CommandInvocation& invocation, std::string_view key) {
  Result<const Json*> value = optional_member(invocation, key);
  if (!value) return Error{value.error()};
  if (!value.value()) return Error{argument_error(invocation.command, key, "missing required key")};
  if (!value.value()->is_array())
    return Error{argument_error(invocation.command, key, expected("a list of strings", *value.value()))};
  std::vector<std::string> list;
  for (const Json& item : *value.value()) {
    if (!item.is_string())
      return Error{argument_error(invocation.command, key, "expected a list of strings, found an item of type " +
                                                               std::string(item.type_name()))};
    list.push_back(item.get<std::string>());
  }
  return list;
}

void answer_json(CommandInvocation& invocation, const Json& value) {
  // The reply is compact, with no indentation and no ASCII escaping. Invalid UTF-8 in a string is
  // replaced with U+FFFD instead of making dump throw.
  resolve_command(invocation.reply, value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void answer_error(CommandInvocation& invocation, std::string text) {
  resolve_command(invocation.reply, Error{std::move(text)});
}

// For example, ("activity_name", "x") gives "activity_name is not supported on this platform: x".
std::string not_supported(std::string_view command, std::string_view why) {
  std::string text(command);
  text.append(" is not supported on this platform: ");
  text.append(why);
  return text;
}

}  // namespace shell
