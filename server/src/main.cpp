// layerfall-server: the world boards' API, its verification workers, its migrations.
#include <cstdio>
#include <exception>

#include <pqxx/pqxx>

#include "api.h"
#include "config.h"
#include "db.h"
#include "verify.h"

// Exits with 2 for a bad command line and 1 for an exception that ended the command; RunApi and
// RunWorker supply their own status.
int main(int argc, char** argv) {
  std::string error;
  auto config = lfs::ParseConfig(argc, argv, error);
  if (!config) {
    std::fprintf(stderr, "layerfall-server: %s\n\n%s", error.c_str(), lfs::UsageText());
    return 2;
  }
  if (config->command == "help") {
    std::fputs(lfs::UsageText(), stdout);
    return 0;
  }
  try {
    if (config->command == "serve") return lfs::RunApi(*config);
    if (config->command == "verify") return lfs::RunWorker(*config);
    // ParseConfig lets through only help, serve, verify and migrate, so what gets this far is
    // migrate.
    pqxx::connection c(config->database);
    lfs::Migrate(c, config->migrations);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "layerfall-server: %s\n", e.what());
    return 1;
  }
}
