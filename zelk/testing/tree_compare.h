// Test-only: two trees compared kind by kind and value by value, positions
// and comments aside, for the checks that print a tree and read the output
// back.
#pragma once

#include <string>

#include "zelk/tree/tree.h"

namespace zelk::testing {

struct CompareOptions {
  /// The second tree was printed under minify syntax: numbers are compared
  /// by value, "!0" and "!1" stand for the booleans, a string key may have
  /// become a name.
  bool minify_syntax = false;
  /// The first tree was edited by a caller: JSX text whose raw text no
  /// longer means its value is written from the value, and a comment the
  /// printer put in JSX children becomes a container of its own ("{/* */}").
  bool edited = false;
};

/// The first difference between the subtrees, or "".
std::string compareTrees(const Tree& a, NodeIndex root_a, const Tree& b, NodeIndex root_b,
                         const CompareOptions& options);

}  // namespace zelk::testing
