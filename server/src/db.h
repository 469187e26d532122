#pragma once
// The database: one connection per thread, every statement prepared once per connection.
#include <memory>
#include <string>

#include <pqxx/pqxx>

namespace lfs {

/// Applies the numbered SQL files of `dir` (001_*.sql, 002_*.sql, ...) not yet applied,
/// each in its own transaction, under a lock so that instances starting together apply each once.
void Migrate(pqxx::connection& c, const std::string& dir);

/// Prepares every statement the API and the workers use.
void PrepareStatements(pqxx::connection& c);

/// A connection made on first use and made again after it broke.
class Db {
 public:
  explicit Db(std::string url) : url_(std::move(url)) {}
  /// The connection, opened (and its statements prepared) if need be; throws
  /// pqxx::broken_connection when the database cannot be reached.
  pqxx::connection& get();
  /// Forgets a connection that broke.
  void reset() { c_.reset(); }

 private:
  std::string url_;
  std::unique_ptr<pqxx::connection> c_;
};

/// Whether an exception from pqxx means the database is out of reach (answer 503, try again).
bool DatabaseDown(const std::exception& e);

}  // namespace lfs
