// Styled text for the report and the issue messages. Each function returns
// its text wrapped in the terminal style when colours are on, else unchanged.
#pragma once

#include <string>
#include <string_view>

namespace belvik::paint {

std::string red(std::string_view text);
std::string green(std::string_view text);
std::string yellow(std::string_view text);
std::string blue(std::string_view text);
std::string white(std::string_view text);
std::string bold(std::string_view text);
/// Bold and coloured: the level labels of the report.
std::string bold_red(std::string_view text);
std::string bold_yellow(std::string_view text);
std::string bold_green(std::string_view text);
/// Grey (bright black) that resumes after every styled part inside `text`.
std::string grey(std::string_view text);

}  // namespace belvik::paint
