-- How many players each band of 1,024 points holds on each board, kept by a trigger in the
-- transaction that writes bests. A rank is then the players of the bands above it (a sum over
-- a few thousand rows at most) plus those ahead within its own band (a short range of
-- bests_place), and a deep page starts from its band instead of counting every entry before it.
CREATE TABLE board_bands (
  board   text NOT NULL,
  band    integer NOT NULL,  -- score >> 10
  players bigint NOT NULL,
  PRIMARY KEY (board, band)
);

CREATE FUNCTION board_bands_keep() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('UPDATE', 'DELETE') THEN
    IF TG_OP = 'DELETE' OR OLD.board <> NEW.board OR (OLD.score >> 10) <> (NEW.score >> 10) THEN
      UPDATE board_bands SET players = players - 1 WHERE board = OLD.board AND band = OLD.score >> 10;
    ELSE
      RETURN NULL;
    END IF;
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') THEN
    INSERT INTO board_bands (board, band, players) VALUES (NEW.board, NEW.score >> 10, 1)
      ON CONFLICT (board, band) DO UPDATE SET players = board_bands.players + 1;
  END IF;
  RETURN NULL;
END $$;

CREATE TRIGGER bests_bands AFTER INSERT OR UPDATE OR DELETE ON bests
  FOR EACH ROW EXECUTE FUNCTION board_bands_keep();

INSERT INTO board_bands (board, band, players)
  SELECT board, score >> 10, count(*) FROM bests GROUP BY 1, 2;

-- The entries ahead of a key on a board: the bands above the key's, then its own band's
-- entries before it along the board's order.
CREATE FUNCTION board_ahead(b text, s integer, at timestamptz, run bigint) RETURNS bigint
LANGUAGE sql STABLE AS $$
  SELECT (SELECT coalesce(sum(players), 0) FROM board_bands WHERE board = b AND band > (s >> 10))::bigint
       + (SELECT count(*) FROM bests WHERE board = b AND neg_score >= -(((s >> 10) << 10) + 1023)
            AND (neg_score, uploaded_at, run_id) < (-s, at, run))
$$;
