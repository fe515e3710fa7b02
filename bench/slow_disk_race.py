#!/usr/bin/env python3
"""How long the race window takes to answer while a race runs on a disk that syncs slowly.

usage: slow_disk_race.py RACE_LOAD [--build DIR] [--delay-us 50000] [--seconds 40] [--cars 60] [--lap 1.2]

Runs a race as the race-load tool runs it (its functions are loaded from the RACE_LOAD script), with kolvar started
under strace so that every fdatasync and fsync of every thread takes --delay-us longer (0: no strace). From 10 s
after the start to --seconds it sends an order that kolvar refuses at once over the pipe, about 15 times a second,
and prints the answer times (median, p90, p99, max; orders without an answer within 10 s are counted apart), the
laps stored in that time and how many syncs the window's own thread made. Stops only the processes it started.
"""
import argparse, importlib.machinery, importlib.util, os, signal, subprocess, sys, time


def main():
    a = argparse.ArgumentParser()
    a.add_argument("race_load")
    a.add_argument("--build", default="build")
    a.add_argument("--delay-us", type=int, default=50000)
    a.add_argument("--seconds", type=int, default=40)
    a.add_argument("--cars", type=int, default=60)
    a.add_argument("--lap", type=float, default=1.2)
    o = a.parse_args()
    loader = importlib.machinery.SourceFileLoader("race_load", o.race_load)
    rl = importlib.util.module_from_spec(importlib.util.spec_from_loader("race_load", loader))
    loader.exec_module(rl)
    rl.KBUILD = o.build
    rl.DURATION = o.seconds + 600
    plain_start, starts, traced = rl.start, [0], []

    def start(d, prog="kolvar"):
        # The first start only makes the database: the race's start runs under strace.
        starts[0] += 1
        if o.delay_us <= 0 or starts[0] == 1:
            return plain_start(d, prog)
        env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(d, "run"),
                   QT_QPA_PLATFORM=os.environ.get("RACE_LOAD_PLATFORM", "offscreen"))
        p = subprocess.Popen(["strace", "-f", "--seccomp-bpf", "-qq", "-o", os.path.join(d, "strace.out"),
                              "-e", "trace=fdatasync,fsync", "-e", f"inject=fdatasync,fsync:delay_exit={o.delay_us}",
                              os.path.join(d, prog)], env=env, cwd=d,
                             stdout=open(os.path.join(d, prog + ".out"), "ab"), stderr=subprocess.STDOUT)
        rl.STARTED.append(p)
        for _ in range(200):
            try:
                kids = open(f"/proc/{p.pid}/task/{p.pid}/children").read().split()
                if kids:
                    traced.extend(int(x) for x in kids)
                    break
            except OSError:
                pass
            time.sleep(0.05)
        return p

    rl.start = start
    port = rl.free_port()
    d = rl.program_dir(["[KOLVAR_LAN]", "Activar=1", "Servidor=127.0.0.1", f"Puerto={port}"])
    counter = rl.FakeCounter(port, o.cars, o.lap)
    try:
        k, c, err = rl.start_race(d, counter, o.cars)
        if err:
            print(err)
            return 2
        t0 = counter.race_start()
        time.sleep(max(0, t0 + 10 - time.time()))
        answers, unanswered = [], 0
        n0 = rl.laps(d)
        while time.time() < t0 + o.seconds:
            r = rl.ping(c, 10)
            if r is None:
                unanswered += 1
            else:
                answers.append(r * 1000)
            time.sleep(0.05)
        n1 = rl.laps(d)
        syncs = ui = 0
        try:
            for line in open(os.path.join(d, "strace.out")):
                if "sync(" in line:
                    syncs += 1
                    ui += 1 if traced and line.split()[0] == str(traced[0]) else 0
        except OSError:
            pass
        answers.sort()
        n = len(answers)
        figures = (f"median {answers[n // 2]:.1f} ms, p90 {answers[int(n * .9)]:.1f} ms, "
                   f"p99 {answers[min(n - 1, int(n * .99))]:.1f} ms, max {answers[-1]:.1f} ms" if n else "none")
        print(f"sync delayed {o.delay_us} us: {n} answers ({figures}), {unanswered} without an answer within 10 s; "
              f"{n1 - n0} laps stored in {o.seconds - 10} s; {syncs} syncs, {ui} of them on the window's thread")
        return 0
    finally:
        for pid in traced:
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        counter.stop()
        rl.cleanup(d)


if __name__ == "__main__":
    sys.exit(main())
