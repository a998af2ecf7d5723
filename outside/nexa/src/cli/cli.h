// The nexa operator command: one function per command, each returning the exit code.
#pragma once

#include <string>
#include <vector>

#include "nexa/nexa_operator.h"

namespace nexa::cli {

using Args = std::vector<std::string>;

enum ExitCode { kOk = 0, kFailed = 1, kUsage = 2, kNoServer = 3 };

int Start(const Args& args);
int Shutdown(const Args& args);
int Status(const Args& args);
int List(const Args& args);
int Show(const Args& args);
int Watch(const Args& args);
int Set(const Args& args);
int Ack(const Args& args);
int Time(const Args& args);
int Interrogate(const Args& args);
int Limits(const Args& args);
int StopDriver(const Args& args);
int Drivers(const Args& args);
int Stations(const Args& args);
int Watchdogs(const Args& args);
int Seen(const Args& args);

// Helpers shared by the commands.
int Fail(const std::string& message, int code = kFailed);
int UsageError(const std::string& message);
// Reports a failed server call; NEXA_ERR_NO_SERVER gives kNoServer.
int CallFailed(const std::string& what, int result);
bool ParseNumber(const std::string& text, long long low, long long high, long long& out);
// An object by number or point id; prints why when there is none.
bool FindObject(const std::string& text, op::ObjectRow& row);
std::string FormatRecord(const FVAL& record);
std::string FormatValue(const op::ObjectRow& row);
std::string FormatTime(uint32_t julDay, uint32_t timeOfDay);
// The drivers, with a message when the server does not answer.
bool LoadDrivers(std::vector<op::DriverRow>& rows, int& exitCode);

}  // namespace nexa::cli
