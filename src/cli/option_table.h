// The options' table: each option's name, arguments, group, setter and help sentence, from
// which the parser and the help are made (options.cpp).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace gm::cli {

// One option as it was given: the name typed and the arguments that follow it.
struct Given {
  std::string_view option;
  std::vector<std::string_view> args;  // as many as the option takes

  std::string_view arg() const { return args.front(); }
  // The start of a reason that names the option and its argument: "--video 9: ".
  std::string about() const { return std::string(option) + " " + std::string(arg()) + ": "; }
};

// Sets what an option stands for; returns the one-line reason when its arguments are unusable.
using Setter = std::string (*)(const OptionFields&, const Given&);

struct OptionSpec {
  std::string_view name;        // "--rom"
  std::string_view short_name;  // "-h", or empty
  std::string_view args;        // names of its arguments as the help shows them: "EVEN ODD"
  unsigned group;               // one of OptionGroups
  Setter set;
  std::string_view help;         // the help's sentence; it is wrapped to fit
  std::string (*values)() = {};  // the names it accepts from their own table, put at "{}"
};

// Every option, in the order the help lists them.
std::span<const OptionSpec> option_table();

}  // namespace gm::cli
