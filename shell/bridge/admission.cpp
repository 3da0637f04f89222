/*
 * Admits bridge messages. admit_message reads the head, then refuses the message, opens an upload
 * and answers with its ticket, continues an open upload, or decodes the arguments at once. Uploads
 * holds the state of each large call under increasing tickets. A large call is judged once, when
 * it opens, and its later pieces are accepted only from the same document address. Both paths
 * build their result through admitted_call.
 */
#include "shell/bridge/admission.h"

#include <optional>
#include <utility>

#include "shell/bridge/origin.h"

namespace shell {

namespace {

AdmittedCall admitted_call(std::string command, std::string url, Origin origin, MessageArguments arguments) {
  AdmittedCall call;
  call.url = std::move(url);
  call.origin = origin;
  call.invocation.command = std::move(command);
  call.invocation.arguments = std::move(arguments.object);
  call.invocation.raw_arguments = std::move(arguments.raw);
  call.invocation.origin = origin;
  return call;
}

}  // namespace

std::uint64_t Uploads::open(std::string command, std::string url, Origin origin, std::size_t length) {
  // Tickets only grow and the map is ordered by ticket, so begin() is the oldest upload. At most
  // kMaxOpen (8) stay open after the insert.
  if (open_.size() >= kMaxOpen) open_.erase(open_.begin());
  std::uint64_t ticket = next_ticket_++;
  open_.emplace(ticket, Upload{std::move(command), std::move(url), origin, length, 0, {}, {}});
  return ticket;
}

Result<std::optional<AdmittedCall>> Uploads::add(std::uint64_t ticket, std::string_view url, std::string_view piece) {
  auto it = open_.find(ticket);
  // Only the document that was admitted may go on with its call.
  if (it == open_.end() || it->second.url != url) return Error{message_refusal("no such large call open")};
  Upload& upload = it->second;
  auto fail = [&](std::string text) {
    open_.erase(it);
    return Error{std::move(text)};
  };
  // The announced length counts every character of every piece, a leading 'b' included. A piece
  // that would go past it discards the whole upload.
  if (piece.size() > upload.length - upload.received) return fail(message_refusal("more arguments than announced"));
  // A first piece that starts with 'b' carries raw bytes, and the marker counts as one received
  // character. The reserve allows three bytes per four base64 characters: a length of 9 reserves 6
  // bytes.
  if (upload.received == 0 && piece.starts_with('b')) {
    upload.raw.emplace();
    upload.raw->reserve(upload.length / 4 * 3);
    piece.remove_prefix(1);
    upload.received = 1;
  }
  upload.received += piece.size();
  if (upload.raw) {
    Status decoded = append_base64(piece, *upload.raw);
    if (!decoded) return fail(decoded.error());
  } else {
    upload.text.append(piece);
  }
  // An empty optional makes admit_message answer with the empty text, which asks for the next
  // piece.
  if (upload.received < upload.length) return std::optional<AdmittedCall>{};

  MessageArguments arguments;
  if (upload.raw) {
    arguments.raw = std::move(upload.raw);
  } else {
    Result<MessageArguments> decoded = decode_arguments(upload.text);
    if (!decoded) return fail(decoded.error());
    arguments = std::move(decoded).value();
  }
  AdmittedCall call = admitted_call(std::move(upload.command), std::move(upload.url), upload.origin,
                                    std::move(arguments));
  open_.erase(it);
  return std::optional<AdmittedCall>(std::move(call));
}

std::variant<ImmediateReply, AdmittedCall> admit_message(const Router& router, std::string_view text,
                                                         const Arrival& arrival, Uploads& uploads) {
  Result<MessageHead> head = read_message_head(text, arrival.invoke_key);
  if (!head) return failure_envelope(head.error());
  // A continuation piece skips the origin and command checks; they ran when its upload opened.
  if (head.value().piece_of) {
    auto added = uploads.add(*head.value().piece_of, head.value().url, head.value().arguments);
    if (!added) return failure_envelope(added.error());
    if (!added.value()) return ImmediateReply{};
    return std::move(*added.value());
  }

  Origin origin = origin_of(head.value().url);
  CallSite site{arrival.window_label, arrival.webview_label, origin, head.value().url};
  if (std::optional<std::string> refusal = judge_call(router, head.value().command, site))
    return failure_envelope(*refusal);

  // An oversized or zero length is refused before open, so it never takes a slot or evicts an
  // older upload. The reply is "#" and the ticket, for example "#3".
  if (std::optional<std::size_t> length = head.value().announced_length) {
    Status size = check_announced_length(*length);
    if (!size) return failure_envelope(size.error());
    if (*length == 0) return failure_envelope(message_refusal("malformed message"));
    ImmediateReply ticket = "#";
    ticket += std::to_string(
        uploads.open(std::move(head.value().command), std::string(head.value().url), origin, *length));
    return ticket;
  }
  Result<MessageArguments> arguments = decode_arguments(head.value().arguments);
  if (!arguments) return failure_envelope(arguments.error());
  return admitted_call(std::move(head.value().command), std::string(head.value().url), origin,
                       std::move(arguments).value());
}

}  // namespace shell
