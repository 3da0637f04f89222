#include "shell/bridge/admission.h"

#include <optional>
#include <utility>

#include "shell/bridge/origin.h"

namespace shell {

std::variant<ImmediateReply, AdmittedCall> admit_message(const Router& router, std::string_view text,
                                                         const Arrival& arrival) {
  Result<MessageHead> head = read_message_head(text, arrival.invoke_key);
  if (!head) return failure_envelope(head.error());

  AdmittedCall call;
  call.origin = origin_of(head.value().url);
  CallSite site{arrival.window_label, arrival.webview_label, call.origin, head.value().url};
  if (std::optional<std::string> refusal = judge_call(router, head.value().command, site))
    return failure_envelope(*refusal);

  if (head.value().announced_length) {
    Status size = check_announced_length(*head.value().announced_length);
    return size ? ImmediateReply{} : failure_envelope(size.error());
  }
  Result<MessageArguments> arguments = decode_arguments(head.value().arguments);
  if (!arguments) return failure_envelope(arguments.error());

  call.url = std::string(head.value().url);
  call.invocation.command = std::move(head.value().command);
  call.invocation.arguments = std::move(arguments.value().object);
  call.invocation.raw_arguments = std::move(arguments.value().raw);
  call.invocation.origin = call.origin;
  return call;
}

}  // namespace shell
