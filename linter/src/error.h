// The error value of belvik: every fallible call returns a Result that holds
// either its value or an Error carrying the one message the user will see.
// Only the outermost caller prints it (see report_fatal), so inner layers
// never write to the terminal.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <tl/expected.hpp>

namespace belvik {

/// A failure: the message shown as the detail of a fatal error.
struct Error {
  std::string message;
};

/// A value or the error that prevented it.
template <class T>
using Result = tl::expected<T, Error>;

/// Success or an error, for calls that produce nothing.
using Status = tl::expected<void, Error>;

/// Builds the failing side of any Result: `return fail("...")`.
inline tl::unexpected<Error> fail(std::string message) { return tl::unexpected<Error>(Error{std::move(message)}); }

/// The text of an operating-system error number, as the user sees it:
/// "No such file or directory (os error 2)".
std::string os_error_text(int errnum);

/// `text` between double quotes with quotes, backslashes and control
/// characters escaped, the way error messages show paths and strings:
/// `a"b` becomes `"a\"b"`, a tab `\t`, ESC `\u{1b}`, an invalid UTF-8 byte
/// `\xFF`.
std::string quoted(std::string_view text);

}  // namespace belvik
