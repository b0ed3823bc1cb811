// File: tools/nuvcalq/main.cpp
// nuvcalq: applies the nuvcalqpack library to data files from the command line.
// Exit codes: 0 success, 1 a data error, 2 a usage error, 130 interrupted by Ctrl-C.
#include <iostream>

#include "commands.h"
#include "progress.h"

// Builds the command-line parser, which requires exactly one subcommand, registers every command
// against one shared CommonOptions, and parses, which runs the chosen command. Each failure
// becomes one line on standard error prefixed "nuvcalq: ", with its line breaks turned into
// spaces. Parse and usage errors exit with 2; data errors, lack of memory and other exceptions,
// the last two prefixed with the input file, exit with 1; an interrupt exits with 130. A parse
// error whose exit code is 0, such as a help request, goes to App.exit.
int main(int argc, char** argv) {
  using namespace nuvcalq;
  CLI::App App{"nuvcalq: statistics, multivariate analysis, fits, signals and pictures of data tables "
               "(CSV, ASC, table XML) with the nuvcalqpack library.\n"
               "Every command reads: nuvcalq COMMAND [options] FILE",
               "nuvcalq"};
  App.require_subcommand(1, 1);
  App.footer("\nExample:\n  nuvcalq describe examples/pca/iris.csv --plot iris-box.svg\n"
             "Run 'nuvcalq COMMAND --help' for the options of a command.");
  CommonOptions O;
  AddDescribeCommands(App, O);
  AddCorrCommand(App, O);
  AddTestCommand(App, O);
  AddPcaCommand(App, O);
  AddClusterCommands(App, O);
  AddFitCommand(App, O);
  AddSignalCommands(App, O);
  AddGeometryCommands(App, O);
  AddSomCommand(App, O);
  AddConvertCommand(App, O);
  auto Fail = [](const std::string& Message, int Code) {
    std::string Line = Message;
    for (char& ch : Line)
      if (ch == '\n' || ch == '\r') ch = ' ';
    std::cerr << "nuvcalq: " << Line << '\n';
    return Code;
  };
  try {
    App.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return App.exit(e);
    return Fail(std::string(e.what()) + " (see nuvcalq --help)", 2);
  } catch (const UsageError& e) {
    return Fail(e.what(), 2);
  } catch (const DataError& e) {
    return Fail(e.what(), 1);
  } catch (const Interrupted&) {
    return Fail("interrupted", 130);
  } catch (const std::bad_alloc&) {
    return Fail(O.File + ": not enough memory", 1);
  } catch (const std::exception& e) {
    return Fail(O.File + ": " + e.what(), 1);
  }
  return 0;
}
