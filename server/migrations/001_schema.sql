-- Players, runs, the boards' bests, rate counts and the verification tallies.
CREATE TABLE players (
  id         bigserial PRIMARY KEY,
  name       text NOT NULL CHECK (char_length(name) BETWEEN 1 AND 16),
  token_hash bytea NOT NULL UNIQUE,  -- SHA-256 of the token; the token itself is never kept
  created_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE runs (
  id             bigserial PRIMARY KEY,
  player_id      bigint NOT NULL REFERENCES players (id),
  file           bytea NOT NULL,
  file_hash      bytea NOT NULL UNIQUE,  -- SHA-256 of the file: one file, one run
  version        text NOT NULL,
  daily          date,                    -- the daily challenge's day, NULL for another game
  frames         integer NOT NULL,
  claimed        jsonb NOT NULL,          -- the file's own summary, never ranked
  status         text NOT NULL DEFAULT 'queued' CHECK (status IN ('queued', 'verified', 'rejected')),
  reason         text,
  score          integer,                 -- the verified playing's summary
  seconds        real,
  layers         integer,
  kills          integer,
  weapon         text,
  cause          text,
  uploaded_at    timestamptz NOT NULL DEFAULT clock_timestamp(),
  lease          bigint,                  -- the claim of the worker playing it
  lease_until    timestamptz,
  attempts       integer NOT NULL DEFAULT 0,
  verified_at    timestamptz,
  verify_seconds double precision
);
CREATE INDEX runs_queue ON runs (id) WHERE status = 'queued';
CREATE INDEX runs_player ON runs (player_id);

-- One row per player per board: their best verified run, kept in the transaction that
-- verifies a run. board is 'all-time' or the daily's date as YYYY-MM-DD.
CREATE TABLE bests (
  board       text NOT NULL,
  player_id   bigint NOT NULL REFERENCES players (id),
  run_id      bigint NOT NULL REFERENCES runs (id),
  score       integer NOT NULL,
  uploaded_at timestamptz NOT NULL,
  seconds     real NOT NULL,
  layers      integer NOT NULL,
  kills       integer NOT NULL,
  weapon      text NOT NULL,
  cause       text NOT NULL,
  PRIMARY KEY (board, player_id)
);
CREATE INDEX bests_rank ON bests (board, score DESC, uploaded_at, run_id);

CREATE TABLE board_sizes (
  board   text PRIMARY KEY,
  players bigint NOT NULL
);

-- Hits per key per minute (per address, per player): every API instance counts here.
CREATE TABLE rate_counts (
  key          text NOT NULL,
  window_start timestamptz NOT NULL,
  hits         integer NOT NULL,
  PRIMARY KEY (key, window_start)
);

-- What the workers did: runs and seconds per outcome ('verified' or a rejection's reason).
CREATE TABLE verify_stats (
  outcome text PRIMARY KEY,
  runs    bigint NOT NULL,
  seconds double precision NOT NULL
);
