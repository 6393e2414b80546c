// The program's version text, in the mailer-log line of every scan and given to the services.
#pragma once

namespace kavix {

inline constexpr char KavixVersion[] = "1.14";

}  // namespace kavix
