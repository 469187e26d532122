"""Two API instances behind nginx: they keep no state of their own, so either answers any
request, and the rate limits (kept in the database) hold across both."""
import json
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness as h

NGINX = shutil.which("nginx") or "/usr/sbin/nginx"


@h.skip_unless_usable()
@unittest.skipUnless(os.access(NGINX, os.X_OK), "no nginx (scripts/setup-server.sh installs it)")
class TwoInstances(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        flags = ["--trust-proxy", "--players-per-minute", "4"]
        cls.s = h.Service(workers=1, api_flags=flags)
        cls.s.start_api(flags)
        cls.port = h.free_port()
        root = os.path.join(cls.s.root, "nginx")
        os.makedirs(root)
        conf = os.path.join(root, "nginx.conf")
        with open(conf, "w") as f:
            f.write("""daemon off;
worker_processes 1;
pid %(root)s/nginx.pid;
error_log %(root)s/error.log;
events { worker_connections 128; }
http {
  access_log off;
  client_body_temp_path %(root)s/body;
  proxy_temp_path %(root)s/proxy;
  fastcgi_temp_path %(root)s/fastcgi;
  uwsgi_temp_path %(root)s/uwsgi;
  scgi_temp_path %(root)s/scgi;
  client_max_body_size 3m;
  upstream api { server 127.0.0.1:%(a)d; server 127.0.0.1:%(b)d; keepalive 8; }
  server {
    listen 127.0.0.1:%(port)d;
    location / {
      proxy_pass http://api;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header X-Forwarded-For $remote_addr;
    }
  }
}
""" % {"root": root, "a": cls.s.ports[0], "b": cls.s.ports[1], "port": cls.port})
        cls.nginx = subprocess.Popen([NGINX, "-p", root, "-c", conf], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while True:
            try:
                if h.request(cls.port, "GET", "/api/v1/healthz")[0] == 200:
                    break
            except OSError:
                pass
            if time.time() > deadline:
                raise RuntimeError("nginx did not come up")
            time.sleep(0.05)

    @classmethod
    def tearDownClass(cls):
        cls.nginx.terminate()
        cls.nginx.wait()
        cls.s.stop()

    def test_either_instance_answers_for_the_other_and_the_limits_hold_across_both(self):
        # Made through nginx (one instance or the other), seen by both.
        pid, token = self.s.player("EDGE", port=self.port)
        status, body = self.s.upload(token, h.player_run("ten-seconds", 10), port=self.port)
        self.assertEqual(status, 202, body)
        run = self.s.wait_done(body["id"])
        self.assertEqual(run["status"], "verified")
        boards = [h.request(p, "GET", "/api/v1/boards/all-time")[1] for p in self.s.ports]
        self.assertEqual(boards[0], boards[1])
        self.assertEqual([e["run"] for e in boards[0]["entries"]], [body["id"]])
        for p in self.s.ports:
            self.assertEqual(h.request(p, "GET", "/api/v1/runs/%d" % body["id"])[1]["status"], "verified")
        # Players made in a burst through both instances: the one count, in the database.
        self.s.cluster.sql("DELETE FROM rate_counts")
        codes = [self.s.call("POST", "/players", json.dumps({"name": "P%d" % n}),
                             {"Content-Type": "application/json"}, self.port)[0] for n in range(10)]
        self.assertEqual(codes.count(201), 4, codes)
        served = []
        for p in self.s.ports:
            metrics = h.request(p, "GET", "/api/v1/metrics")[1].decode()
            served.append(sum(int(n) for n in re.findall(r'route="POST /players",status="\d+"\} (\d+)', metrics)))
        self.assertTrue(all(n > 0 for n in served), served)
        self.assertEqual(sum(served), 11)


if __name__ == "__main__":
    unittest.main()
