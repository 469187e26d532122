"""Ranks counted by score band agree with the board's order counted one entry at a time: pages
at any offset, the page around a player and a run's own ranks, through bests that are made,
raised within a band, raised across bands and removed, with ties on score and on upload time."""
import os
import random
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness as h

DAY = "2027-01-04"
# Scores on and beside the bands' edges (a band is 1,024 points), many of them shared.
SCORES = [0, 1, 1023, 1024, 1025, 2047, 2048, 2049, 3071, 3072, 5000, 70000, 1023, 2047, 1024]


@h.skip_unless_usable()
class Ranks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = h.Service(workers=0)
        rng = random.Random(27)
        players = 60
        sql = ["INSERT INTO players (id, name, token_hash) SELECT g, 'p' || g, sha256(('t' || g)::bytea) "
               "FROM generate_series(1, %d) g;" % players]
        cls.runs = []  # (id, player, score, second of upload, daily)
        bests = {}  # (board, player) -> (score, second, run)
        for run in range(1, 241):
            player = rng.randint(1, players)
            score = rng.choice(SCORES) + (rng.randint(0, 3000) if rng.random() < 0.3 else 0)
            second = run // 3  # three runs to a second: ties on upload time too
            daily = DAY if run % 2 else None
            cls.runs.append((run, player, score, second, daily))
            sql.append("INSERT INTO runs (id, player_id, file, file_hash, version, daily, frames, claimed, status, "
                       "score, seconds, layers, kills, weapon, cause, uploaded_at, verified_at) VALUES "
                       "(%d, %d, '\\x00', sha256('r%d'), '0.9.0', %s, 60, '{}', 'verified', %d, 1, 1, 1, 'Laser', "
                       "'Shotgunner', timestamptz '2027-01-04 00:00:00+00' + interval '%d seconds', now());"
                       % (run, player, run, "'%s'" % daily if daily else "NULL", score, second))
            # Verified in upload order: the player's best on each board is kept or replaced.
            for board in ["all-time"] + ([daily] if daily else []):
                old = bests.get((board, player))
                at = "timestamptz '2027-01-04 00:00:00+00' + interval '%d seconds'" % second
                if old is None:
                    sql.append("INSERT INTO bests (board, player_id, run_id, score, uploaded_at, seconds, layers, "
                               "kills, weapon, cause) VALUES ('%s', %d, %d, %d, %s, 1, 1, 1, 'Laser', 'Shotgunner');"
                               % (board, player, run, score, at))
                elif score > old[0]:
                    sql.append("UPDATE bests SET run_id = %d, score = %d, uploaded_at = %s WHERE board = '%s' "
                               "AND player_id = %d;" % (run, score, at, board, player))
                else:
                    continue
                bests[(board, player)] = (score, second, run)
        # A player's entry taken off one board (their runs stay, ranked against the others).
        gone = cls.runs[0][1]
        sql.append("DELETE FROM bests WHERE board = 'all-time' AND player_id = %d;" % gone)
        del bests[("all-time", gone)]
        cls.s.cluster.sql("\n".join(sql))
        cls.bests = bests

    @classmethod
    def tearDownClass(cls):
        cls.s.stop()

    def order(self, board):
        """The board one entry at a time: (score, second, run, player), best first."""
        rows = [(b[0], b[1], b[2], p) for (name, p), b in self.bests.items() if name == board]
        return sorted(rows, key=lambda r: (-r[0], r[1], r[2]))

    def path(self, board):
        return "/boards/all-time" if board == "all-time" else "/boards/daily/" + board

    def test_pages_at_every_offset_follow_the_boards_order(self):
        for board in ("all-time", DAY):
            order = self.order(board)
            for limit in (1, 7, 100):
                for offset in list(range(0, len(order) + 2, limit)) + [len(order) - 1]:
                    status, page, _ = self.s.call("GET", "%s?limit=%d&offset=%d" % (self.path(board), limit, offset))
                    self.assertEqual(status, 200, page)
                    want = [(offset + 1 + n, r[2]) for n, r in enumerate(order[offset:offset + limit])]
                    got = [(e["rank"], e["run"]) for e in page["entries"]]
                    self.assertEqual(got, want, (board, limit, offset))

    def test_the_page_around_each_player_holds_their_exact_rank(self):
        for board in ("all-time", DAY):
            order = self.order(board)
            for rank, row in enumerate(order, 1):
                status, page, _ = self.s.call("GET", "%s?limit=5&around=%d" % (self.path(board), row[3]))
                self.assertEqual(status, 200, page)
                want = {r[2]: n for n, r in enumerate(order, 1)}
                for e in page["entries"]:
                    self.assertEqual(e["rank"], want[e["run"]], (board, row))
                self.assertIn((rank, row[2]), [(e["rank"], e["run"]) for e in page["entries"]])

    def test_every_run_is_ranked_among_the_other_players_bests(self):
        for run, player, score, second, daily in self.runs:
            status, got, _ = self.s.call("GET", "/runs/%d" % run)
            self.assertEqual(status, 200, got)
            for board, key in (("all-time", "all_time"), (daily, "daily")):
                if board is None:
                    self.assertIsNone(got["ranks"][key])
                    continue
                ahead = [r for r in self.order(board)
                         if r[3] != player and (-r[0], r[1], r[2]) < (-score, second, run)]
                self.assertEqual(got["ranks"][key], 1 + len(ahead), (run, board))


if __name__ == "__main__":
    unittest.main()
