// The exchange files on the command line: profile export NAME FILE,
// profile import FILE [--yes|--no] (reached through the profile command)
// and keycfg export FILE / keycfg import FILE.
#pragma once

#include "cli/cli.h"
#include "cli/cli_prompts.h"

namespace nimbrel::cli {

// "profile export NAME FILE" and "profile import FILE": args[0] is the
// operation. Returns the exit code.
int RunProfileExchange(Invocation& inv, CliAnswers answers);

}  // namespace nimbrel::cli
