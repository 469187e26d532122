"""Faults: a worker killed mid-playing, the database stopped under load, many workers on
one queue. Every accepted run is verified, and verified once."""
import os
import re
import signal
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness as h

OPEN = ["--uploads-per-minute", "100000", "--uploads-per-address-per-minute", "100000",
        "--players-per-minute", "100000"]
# Short leases, so that a dead worker's run is taken again within seconds.
QUICK = ["--time-base", "2", "--time-per-game-second", "0.01", "--lease-margin", "1"]


def verified_lines(service):
    return re.findall(r"run (\d+) verified", service.logs("worker-"))


@h.skip_unless_usable()
class Faults(unittest.TestCase):
    def setUp(self):
        self.s = None

    def tearDown(self):
        if self.s:
            self.s.stop()

    def test_a_worker_killed_while_playing_leaves_the_run_to_another_which_verifies_it_once(self):
        self.s = h.Service(api_flags=OPEN, workers=0, worker_flags=QUICK)
        _, token = self.s.player()
        status, body = self.s.upload(token, h.player_run("two-minutes", 120))
        self.assertEqual(status, 202)
        run = body["id"]
        doomed = self.s.start_worker()
        deadline = time.time() + 30
        while self.s.cluster.sql("SELECT lease IS NOT NULL FROM runs WHERE id = %d" % run) != "t":
            self.assertLess(time.time(), deadline, "no worker took the run")
            time.sleep(0.01)
        doomed.send_signal(signal.SIGKILL)
        doomed.wait()
        self.s.start_worker()
        done = self.s.wait_done(run, timeout=60)
        self.assertEqual(done["status"], "verified")
        self.assertEqual(self.s.cluster.sql("SELECT attempts FROM runs WHERE id = %d" % run), "2")
        self.assertEqual(self.s.cluster.sql("SELECT sum(runs) FROM verify_stats"), "1")
        self.assertEqual(verified_lines(self.s), [str(run)])

    def test_the_database_stopped_under_load_gives_503s_and_loses_no_accepted_run(self):
        self.s = h.Service(api_flags=OPEN, workers=2, worker_flags=QUICK)
        _, token = self.s.player()
        base = h.player_run("two-seconds", 2)
        accepted, statuses, stop = [], [], threading.Event()

        def upload(first):
            n = first
            while not stop.is_set():
                n += 1
                try:
                    status, body = self.s.upload(token, h.variant(base, n))
                except OSError:
                    status, body = "closed", None
                statuses.append(status)
                if status == 202:
                    accepted.append(body["id"])
                time.sleep(0.05)

        threads = [threading.Thread(target=upload, args=(k * 100000,)) for k in range(2)]
        for t in threads:
            t.start()
        time.sleep(1)
        self.s.cluster.stop()
        time.sleep(0.5)
        down = self.s.call("GET", "/healthz")[0]
        time.sleep(1)
        self.s.cluster.start()
        time.sleep(1.5)
        stop.set()
        for t in threads:
            t.join()
        self.assertEqual(down, 503)
        self.assertIn(503, statuses)
        self.assertEqual(statuses[-1], 202, "the API did not recover")
        self.assertEqual(set(statuses) - {202, 503}, set(), statuses)
        self.s.wait_queue_empty()
        ids = ",".join(map(str, accepted))
        self.assertEqual(self.s.cluster.sql("SELECT count(*) FROM runs WHERE id IN (%s) AND status = 'verified'"
                                            % ids), str(len(accepted)))

    def test_four_workers_verify_each_of_200_queued_runs_exactly_once(self):
        self.s = h.Service(api_flags=OPEN, workers=0)
        _, token = self.s.player()
        base = h.player_run("two-seconds", 2)
        ids = []
        for n in range(200):
            status, body = self.s.upload(token, h.variant(base, n))
            self.assertEqual(status, 202, body)
            ids.append(body["id"])
        for _ in range(4):
            self.s.start_worker()
        self.s.wait_queue_empty(timeout=180)
        self.assertEqual(self.s.cluster.sql("SELECT count(*) FROM runs WHERE status = 'verified' AND attempts = 1"),
                         "200")
        self.assertEqual(self.s.cluster.sql("SELECT sum(runs) FROM verify_stats"), "200")
        lines = verified_lines(self.s)
        self.assertEqual(sorted(map(int, lines)), sorted(ids))
        # All four took part.
        self.assertEqual(sum(1 for n in range(4) if "verified" in self.s.log("worker-%d.log" % n)), 4)


if __name__ == "__main__":
    unittest.main()
