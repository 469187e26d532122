#include "db.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace lfs {

void Migrate(pqxx::connection& c, const std::string& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".sql") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) throw std::runtime_error("no migrations in " + dir);
  auto session = [&c](const char* sql) {
    pqxx::nontransaction n(c);
    n.exec(sql);
  };
  // A session lock: held across the transactions below, by one instance at a time.
  session("SELECT pg_advisory_lock(7202601)");
  try {
    {
      pqxx::work w(c);
      w.exec(
          "CREATE TABLE IF NOT EXISTS schema_migrations (version integer PRIMARY KEY, "
          "applied_at timestamptz NOT NULL DEFAULT now())");
      w.commit();
    }
    for (const auto& f : files) {
      const std::string name = f.filename().string();
      const int version = std::atoi(name.c_str());
      if (version <= 0) throw std::runtime_error("a migration not named NNN_what.sql: " + name);
      pqxx::work w(c);
      if (!w.exec_params("SELECT 1 FROM schema_migrations WHERE version = $1", version).empty()) continue;
      std::ifstream in(f);
      std::string sql((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      w.exec(sql);
      w.exec_params("INSERT INTO schema_migrations (version) VALUES ($1)", version);
      w.commit();
    }
  } catch (...) {
    session("SELECT pg_advisory_unlock(7202601)");
    throw;
  }
  session("SELECT pg_advisory_unlock(7202601)");
}

void PrepareStatements(pqxx::connection& c) {
  // Players and tokens.
  c.prepare("player_new", "INSERT INTO players (name, token_hash) VALUES ($1, $2) RETURNING id");
  c.prepare("player_by_token", "SELECT id FROM players WHERE token_hash = $1");
  // A fixed-window count: the hits of this key in this minute, this one included.
  c.prepare("rate_hit",
            "INSERT INTO rate_counts (key, window_start, hits) VALUES ($1, date_trunc('minute', now()), 1) "
            "ON CONFLICT (key, window_start) DO UPDATE SET hits = rate_counts.hits + 1 "
            "RETURNING hits, 60 - extract(second FROM now())::integer");
  c.prepare("rate_prune", "DELETE FROM rate_counts WHERE window_start < now() - interval '10 minutes'");
  // Runs.
  c.prepare("run_new",
            "INSERT INTO runs (player_id, file, file_hash, version, daily, frames, claimed) "
            "VALUES ($1, $2, $3, $4, $5::date, $6, $7::jsonb) ON CONFLICT (file_hash) DO NOTHING RETURNING id");
  c.prepare("run_by_hash", "SELECT id, player_id FROM runs WHERE file_hash = $1");
  c.prepare("run_get",
            "SELECT r.id, r.status, r.score, (r.claimed->>'score')::integer, r.reason, r.player_id, p.name, "
            "to_char(r.daily, 'YYYY-MM-DD'), r.seconds, r.layers, r.kills, r.weapon, r.cause, "
            "to_char(r.uploaded_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), "
            "to_char(r.verified_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), r.uploaded_at "
            "FROM runs r JOIN players p ON p.id = r.player_id WHERE r.id = $1");
  c.prepare("run_file", "SELECT file FROM runs WHERE id = $1 AND status = 'verified'");
  // The place a score holds on a board: one more than the other players ahead of it, counted
  // by band (see 003_board_bands.sql).
  c.prepare("rank_of",
            "SELECT 1 + board_ahead($1, $3::integer, $4::timestamptz, $5::bigint) "
            "- (SELECT count(*) FROM bests WHERE board = $1 AND player_id = $2 AND "
            "(neg_score, uploaded_at, run_id) < (-$3::integer, $4::timestamptz, $5::bigint))");
  // A player's entry: its key on the board and its rank.
  c.prepare("player_place",
            "SELECT b.neg_score, b.uploaded_at, b.run_id, 1 + board_ahead(b.board, b.score, b.uploaded_at, b.run_id) "
            "FROM bests b WHERE b.board = $1 AND b.player_id = $2");
  // The page is cut from the board's index first; only its rows meet the players' names. It
  // starts at the band that holds entry $3 (the bands' running sum, from the top), then skips
  // only the entries of that band before it.
  c.prepare("board_page",
            "WITH start AS (SELECT band, upto - players AS before FROM (SELECT band, players, "
            "sum(players) OVER (ORDER BY band DESC)::bigint AS upto FROM board_bands WHERE board = $1) s "
            "WHERE upto > $3::bigint ORDER BY band DESC LIMIT 1) "
            "SELECT p.name, b.score, b.seconds, b.layers, b.kills, b.weapon, b.cause, b.run_id, b.player_id "
            "FROM (SELECT * FROM bests WHERE board = $1 AND neg_score >= (SELECT -((band << 10) + 1023) FROM start) "
            "ORDER BY neg_score, uploaded_at, run_id LIMIT $2 OFFSET (SELECT $3::bigint - before FROM start)) b "
            "JOIN players p ON p.id = b.player_id ORDER BY b.neg_score, b.uploaded_at, b.run_id");
  // Up to $5 entries before a place and $5 from it on, walked from the place both ways.
  c.prepare("board_around",
            "SELECT p.name, b.score, b.seconds, b.layers, b.kills, b.weapon, b.cause, b.run_id, b.player_id, "
            "b.ahead FROM ("
            "(SELECT *, true AS ahead FROM bests WHERE board = $1 AND (neg_score, uploaded_at, run_id) < "
            "($2::integer, $3::timestamptz, $4::bigint) ORDER BY neg_score DESC, uploaded_at DESC, run_id DESC "
            "LIMIT $5) UNION ALL "
            "(SELECT *, false FROM bests WHERE board = $1 AND (neg_score, uploaded_at, run_id) >= "
            "($2::integer, $3::timestamptz, $4::bigint) ORDER BY neg_score, uploaded_at, run_id LIMIT $5)) b "
            "JOIN players p ON p.id = b.player_id ORDER BY b.neg_score, b.uploaded_at, b.run_id");
  c.prepare("board_size", "SELECT players FROM board_sizes WHERE board = $1");
  // Workers: a queued run whose lease (if any) has run out, taken so no other worker sees it.
  c.prepare("claim",
            "UPDATE runs SET lease = $1, lease_until = clock_timestamp() + make_interval(secs => "
            "$2::float8 + $3::float8 * frames / 60.0), attempts = attempts + 1 "
            "WHERE id = (SELECT id FROM runs WHERE status = 'queued' AND (lease_until IS NULL OR lease_until < "
            "clock_timestamp()) ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) "
            "RETURNING id, version, frames, file, attempts");
  c.prepare("finish",
            "UPDATE runs SET status = $3, reason = $4, score = $5, seconds = $6, layers = $7, kills = $8, "
            "weapon = $9, cause = $10, verified_at = now(), verify_seconds = $11, lease = NULL, lease_until = NULL "
            "WHERE id = $1 AND lease = $2 AND status = 'queued' "
            "RETURNING player_id, to_char(daily, 'YYYY-MM-DD'), uploaded_at");
  // A verified run becomes its player's best on a board if it beats the one there (a tie
  // keeps the earlier upload). inserted: the player is new to the board.
  c.prepare("best_upsert",
            "INSERT INTO bests AS b (board, player_id, run_id, score, uploaded_at, seconds, layers, kills, weapon, "
            "cause) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (board, player_id) DO UPDATE SET "
            "run_id = EXCLUDED.run_id, score = EXCLUDED.score, uploaded_at = EXCLUDED.uploaded_at, "
            "seconds = EXCLUDED.seconds, layers = EXCLUDED.layers, kills = EXCLUDED.kills, "
            "weapon = EXCLUDED.weapon, cause = EXCLUDED.cause "
            "WHERE EXCLUDED.score > b.score OR (EXCLUDED.score = b.score AND EXCLUDED.uploaded_at < b.uploaded_at) "
            "RETURNING (xmax = 0)");
  c.prepare("board_grow",
            "INSERT INTO board_sizes (board, players) VALUES ($1, 1) "
            "ON CONFLICT (board) DO UPDATE SET players = board_sizes.players + 1");
  c.prepare("stat_add",
            "INSERT INTO verify_stats (outcome, runs, seconds) VALUES ($1, 1, $2) "
            "ON CONFLICT (outcome) DO UPDATE SET runs = verify_stats.runs + 1, seconds = verify_stats.seconds + $2");
  // Metrics.
  c.prepare("queue_length", "SELECT count(*) FROM runs WHERE status = 'queued'");
  c.prepare("stats", "SELECT outcome, runs, seconds FROM verify_stats ORDER BY outcome");
  c.prepare("ping", "SELECT 1");
}

pqxx::connection& Db::get() {
  if (c_ && !c_->is_open()) c_.reset();
  if (!c_) {
    auto c = std::make_unique<pqxx::connection>(url_);
    PrepareStatements(*c);
    c_ = std::move(c);
  }
  return *c_;
}

bool DatabaseDown(const std::exception& e) {
  if (dynamic_cast<const pqxx::broken_connection*>(&e)) return true;
  if (dynamic_cast<const pqxx::in_doubt_error*>(&e)) return true;
  if (auto* s = dynamic_cast<const pqxx::sql_error*>(&e)) {
    // Class 57 (operator intervention: a shutdown) and 08 (connection exceptions).
    const std::string state = s->sqlstate();
    return state.rfind("57", 0) == 0 || state.rfind("08", 0) == 0;
  }
  return false;
}

}  // namespace lfs
