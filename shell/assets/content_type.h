// The Content-Type the shell answers a front-end request with: from the
// requested path's extension when it is one a web front end uses, else from
// the leading bytes of the content, else application/octet-stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace shell {

std::string content_type_for(std::string_view requested_path, std::span<const std::uint8_t> body);

}  // namespace shell
