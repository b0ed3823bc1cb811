#include "commands.h"
namespace nuvcalq {
void AddCorrCommand(CLI::App&, CommonOptions&) {}
void AddTestCommand(CLI::App&, CommonOptions&) {}
void AddPcaCommand(CLI::App&, CommonOptions&) {}
void AddClusterCommands(CLI::App&, CommonOptions&) {}
void AddFitCommand(CLI::App&, CommonOptions&) {}
void AddSignalCommands(CLI::App&, CommonOptions&) {}
void AddGeometryCommands(CLI::App&, CommonOptions&) {}
void AddSomCommand(CLI::App&, CommonOptions&) {}
void AddConvertCommand(CLI::App&, CommonOptions&) {}
}
