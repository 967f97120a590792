#include "eval/command.h"

#include "eval/arguments.h"
#include "eval/evaluation.h"
#include "eval/result_output.h"

namespace {

constexpr std::string_view kProgram = "errcalc-eval: ";

}  // namespace

CommandOutput RunCommand(std::span<const std::string_view> args) {
  CommandOutput output;
  const ParsedArguments parsed = ParseArguments(args);
  if (!parsed.error.empty()) {
    output.status = kExitUsage;
    output.err = std::string(kProgram) + parsed.error + "\n";
    return output;
  }
  const Arguments& arguments = parsed.arguments;
  if (arguments.help) {
    output.out = UsageText();
    return output;
  }

  const Evaluation e = Evaluate(arguments);
  if (e.outcome == Evaluation::Outcome::kUsageError) {
    output.status = kExitUsage;
    output.err = std::string(kProgram) + e.message + "\n";
    return output;
  }
  output.out = arguments.json ? JsonOutput(e) : PlainOutput(e, arguments.derived);
  if (e.outcome != Evaluation::Outcome::kResult) {
    output.status = kExitNoResult;
    output.err = std::string(kProgram) + e.message + "\n";
  }
  return output;
}
