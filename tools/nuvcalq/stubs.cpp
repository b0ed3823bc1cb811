/*
 * Defines four command-adding functions with empty bodies; calling them leaves the App and options
 * unchanged.
 */
#include "commands.h"
namespace nuvcalq {
void AddSignalCommands(CLI::App&, CommonOptions&) {}
void AddGeometryCommands(CLI::App&, CommonOptions&) {}
void AddSomCommand(CLI::App&, CommonOptions&) {}
void AddConvertCommand(CLI::App&, CommonOptions&) {}
}
