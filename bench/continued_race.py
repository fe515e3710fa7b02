#!/usr/bin/env python3
"""A heat continued after an accident, walked through the real kolvar on an X display with a live lap feed.

usage: continued_race.py RACE_LOAD --counter own|restart --accident kill|stop|recover [--start staggered|lemans]
                         [--build build]
Needs DISPLAY (an X server with a window manager, e.g. Xvfb and openbox) and xdotool and ImageMagick's import. The
functions of the race-load tool are loaded from the RACE_LOAD script. The lap counter speaks the suite's LAN
protocol; "own" never starts its clock again at "%I&", "restart" starts it there. The heat (the manager's "race:"
order, the director's start with Ctrl+S) runs ~40 s, then the accident: kill -9 and a restart with the same order
("kill"), kill -9 and a restart that offers to bring the heat back ("recover"), or an operator stop ("stop"); then
"Continuar" and the rest of the race. Prints, per car, the laps stored in VUELTA after the continuation against the
differences of the passings sent, how much each total grew, and the run JSON's start and finish; screenshots in the
program folder's shots/. Exits 1 when a lap does not match. Stops only the processes it started."""
import argparse, importlib.machinery, json, os, random, signal, socket, sqlite3, subprocess, sys, threading, time

RL = None

class Counter:
    """A lap counter on loopback: cars pass every LAP s (+-10%), stamped on the unit's clock."""
    def __init__(self, port, cars, lap, restart):
        self.cars, self.lap, self.restart = cars, lap, restart
        self.t0 = time.time() - 123.456  # the unit was switched on two minutes ago
        self.sent = []  # (wall time, tx, stamp ms)
        self.commands = []
        self.stopped = False; self.conn = None
        self.srv = socket.socket(); self.srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.srv.bind(("127.0.0.1", port)); self.srv.listen(5)
        threading.Thread(target=self._accept, daemon=True).start()
        self.lock = threading.Lock()
        self.nxt = [time.time() + 1 + i * lap / cars for i in range(cars)]
        threading.Thread(target=self._send, daemon=True).start()

    def _accept(self):
        while not self.stopped:
            try: c, _ = self.srv.accept()
            except OSError: return
            self.conn = c
            threading.Thread(target=self._read, args=(c,), daemon=True).start()

    def _read(self, c):
        buf = b""
        while True:
            try: b = c.recv(4096)
            except OSError: return
            if not b: return
            buf += b
            while b"&" in buf:
                cmd, buf = buf.split(b"&", 1); now = time.time()
                self.commands.append((now, cmd))
                if cmd == b"%I" and self.restart:
                    self.t0 = now
                if cmd == b"%C":
                    try: c.sendall(b"%A&")
                    except OSError: return

    def _send(self):
        while not self.stopped:
            i = min(range(self.cars), key=lambda k: self.nxt[k]); w = self.nxt[i] - time.time()
            if w > 0: time.sleep(w)
            tx = RL.FIRST_TX + i
            stamp = int((time.time() - self.t0) * 1000)
            c = self.conn
            if c is not None:
                try:
                    c.sendall(b"%%L%X,%X&" % (tx, stamp))
                    self.sent.append((time.time(), tx, stamp))
                except OSError:
                    pass
            self.nxt[i] += self.lap * random.uniform(0.9, 1.1)

    def stop(self):
        self.stopped = True
        try: self.srv.close()
        except OSError: pass


def xdo(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout.strip()


def window(name="Kolvar", timeout=30):
    dl = time.time() + timeout
    while time.time() < dl:
        ids = xdo("search", "--onlyvisible", "--name", name).split()
        if ids: return ids[-1]
        time.sleep(0.3)
    return None


def key(w, k):
    xdo("windowactivate", "--sync", w); time.sleep(0.2); xdo("key", "--clearmodifiers", k); time.sleep(0.5)


def shot(d, name):
    p = os.path.join(d, "shots", name + ".png"); os.makedirs(os.path.dirname(p), exist_ok=True)
    subprocess.run(["import", "-window", "root", p]); return p


def answer_questions(d, tag, until, want_continue=False):
    """Answers what kolvar asks (Yes, or Continuar in the relaunch dialog) until `until()` holds."""
    dl = time.time() + 60; n = 0
    while time.time() < dl and not until():
        time.sleep(0.7)
        rel = xdo("search", "--onlyvisible", "--name", "Lanzamiento de carrera").split()
        if rel:
            shot(d, f"{tag}-relaunch-{n}"); n += 1
            # the focus is on Cancelar; Continuar and Iniciar Carrera follow it
            for _ in range(1 if want_continue else 2):
                key(rel[-1], "Tab")
            xdo("key", "space"); time.sleep(0.5)
            continue
        for title in ("Kolvar", "Pregunta", "Question", "Confirmación", "Aviso"):
            boxes = [b for b in xdo("search", "--onlyvisible", "--name", title).split()]
            # a message box is a small window; the race window is the big one
            for b in boxes:
                geo = xdo("getwindowgeometry", b)
                if "Geometry:" in geo:
                    wh = geo.split("Geometry:")[1].split()[0]
                    wdt, hgt = map(int, wh.split("x"))
                    if wdt < 900 and hgt < 500:
                        shot(d, f"{tag}-question-{n}"); n += 1
                        key(b, "Return")
    return until()


def main():
    global RL
    a = argparse.ArgumentParser()
    a.add_argument("race_load")
    a.add_argument("--counter", choices=["own", "restart"], default="own")
    a.add_argument("--accident", choices=["kill", "stop", "recover"], default="kill")
    a.add_argument("--start", choices=["staggered", "lemans"], default="staggered")
    a.add_argument("--build", default="build"); a.add_argument("--cars", type=int, default=4)
    a.add_argument("--lap", type=float, default=4.0); a.add_argument("--before", type=float, default=40)
    a.add_argument("--duration", type=int, default=120)
    o = a.parse_args()
    RL = importlib.machinery.SourceFileLoader("raceload", o.race_load).load_module()
    RL.KBUILD = o.build
    lport = RL.free_port()
    d = RL.program_dir(["[KOLVAR_LAN]", "Activar=1", "Servidor=127.0.0.1", f"Puerto={lport}"])
    os.environ["RACE_LOAD_PLATFORM"] = "xcb"
    counter = Counter(lport, o.cars, o.lap, o.counter == "restart")
    try:
        err = RL.registrations(d, o.cars)
        if err: print(err); return 2
        con = sqlite3.connect(os.path.join(d, "Datos", "kolvar.db"))
        con.execute("insert into CARRERA (carrera_id, prueba_id) values (1, 1)"); con.commit(); con.close()
        path = os.path.join(d, "heat.rcf")
        lines = ["manager: KOLGEST", "race: 1", "run: 1", "description: Walk heat", f"lemans: {1 if o.start == 'lemans' else 0}",
                 f"duration: {o.duration}", "min_lap_time: 1", "TimeToFinish: 15", "auto_start: 0"] + [
            "car: %d %d %d 0 D%d" % (k, k, RL.FIRST_TX + k - 1, k) for k in range(1, o.cars + 1)]
        with open(path, "wb") as f:
            f.write(b"\xff\xfe" + "".join(l + "\r\n" for l in lines).encode("utf-16-le"))

        def launch(order=True):
            k = RL.start(d); c = RL.pipe(d)
            if c is None: raise SystemExit("no pipe")
            if order:
                time.sleep(2); c.sendall(RL.frame("race:" + path)); time.sleep(3)
            return k, c

        def started(n):
            return lambda: len([1 for _, cmd in counter.commands if cmd == b"%I"]) >= n

        k, c = launch()
        w = window("Kolvar")
        shot(d, "1-loaded")
        key(w, "ctrl+s")
        if not answer_questions(d, "start", started(1)):
            print("the race did not start"); shot(d, "no-start"); return 1
        t_start = [t for t, cmd in counter.commands if cmd == b"%I"][0]
        time.sleep(max(0, t_start + o.before - time.time()))
        shot(d, "2-before-accident")
        t_acc = time.time()
        if o.accident in ("kill", "recover"):
            RL.kill9(k); RL.STARTED.remove(k)
            time.sleep(3)
            k, c = launch(o.accident == "kill")
            w = window("Kolvar")
        else:
            key(w, "ctrl+s")
            answer_questions(d, "stop", lambda: len([1 for _, cmd in counter.commands if cmd == b"%F"]) >= 1)
            time.sleep(3)
        if o.accident != "recover":
            shot(d, "3-after-accident")
        con = sqlite3.connect(f"file:{d}/Datos/kolvar.db?mode=ro", uri=True)
        before = dict(con.execute("select p.transponder, count(*) from VUELTA v join PILOTO p "
                                  "on p.piloto_id = v.piloto_id where v.vuelta > 0 group by p.transponder").fetchall())
        con.close()
        if o.accident != "recover":
            key(w, "ctrl+s")
        if not answer_questions(d, "continue", started(2), want_continue=True):
            print("the race did not continue"); shot(d, "no-continue"); return 1
        t_cont = [t for t, cmd in counter.commands if cmd == b"%I"][1]
        time.sleep(20); shot(d, "4-continued-20s")
        dl = time.time() + o.duration + 60
        while time.time() < dl:
            if len([1 for _, cmd in counter.commands if cmd == b"%F"]) >= (2 if o.accident == "stop" else 1) and \
                    time.time() > t_cont + 10:
                break
            time.sleep(1)
        time.sleep(3); shot(d, "5-end")
        con = sqlite3.connect(f"file:{d}/Datos/kolvar.db?mode=ro", uri=True)
        rows = con.execute("select p.transponder, v.vuelta, v.tiempo_vuelta, v.tiempo_total, v.clasificacion from VUELTA v "
                           "join PILOTO p on p.piloto_id = v.piloto_id order by p.transponder, v.vuelta").fetchall()
        sent = {}
        for t, tx, st in counter.sent:
            sent.setdefault(tx, []).append((t, st))
        bad = 0
        for tx in sorted(sent):
            mine = [r for r in rows if int(r[0]) == tx and r[1] > 0]
            k = int(before.get(str(tx), 0))
            after = [st for t, st in sent[tx] if t > t_cont]
            diffs = [after[i + 1] - after[i] for i in range(len(after) - 1)]
            stored = [r[2] for r in mine[k:]]
            ok = len(stored) > 0 and stored == diffs[:len(stored)]
            grow = mine[-1][3] - (mine[k - 1][3] if k > 0 else 0)
            raced = int((time.time() - t_cont) * 1000)
            print(f"tx {tx}: {k} laps before the accident, {len(stored)} after: {stored[:5]}... passings "
                  f"{diffs[:5]}... {'OK' if ok else 'MISMATCH'}; total grew {grow} ms (raced since continue {raced} "
                  f"ms); last total {mine[-1][3]}")
            bad += not ok or grow > raced
        js = [f for f in os.listdir(d) if f.endswith(".json")]
        for f in js:
            try:
                j = json.load(open(os.path.join(d, f), encoding="utf-8-sig"))
                print(f, "start", j.get("start"), "finish", j.get("finish"))
            except Exception as e:
                print(f, "unreadable", e)
        print("start order sent at", time.strftime("%H:%M:%S", time.localtime(t_start)),
              "continued at", time.strftime("%H:%M:%S", time.localtime(t_cont)))
        print("folder", d)
        return 1 if bad else 0
    finally:
        counter.stop(); RL.KEEP = True; RL.cleanup(d)


if __name__ == "__main__":
    sys.exit(main())
