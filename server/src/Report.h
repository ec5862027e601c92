#pragma once

#include <pqxx/pqxx>

#include <string>

namespace server {

// The makers' page: players per day, attempts and wins per stage, where
// players stop, coins earned and spent, advertisement buffs used.
std::string renderReport(pqxx::connection& connection);

} // namespace server
