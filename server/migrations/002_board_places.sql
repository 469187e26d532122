-- A board's order as one ascending key (the score negated, then the earlier upload, then the
-- run), so that "the players ahead of this one" is one range of one index, read without the
-- table (index-only): ranks and the pages around a player are counted along it.
ALTER TABLE bests ADD COLUMN neg_score integer GENERATED ALWAYS AS (-score) STORED;
CREATE INDEX bests_place ON bests (board, neg_score, uploaded_at, run_id);
DROP INDEX bests_rank;
