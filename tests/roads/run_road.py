#!/usr/bin/python3
"""Runs one road: its own desktop (session.py), the road's function (from a road_*.py file) in a
child process inside it, one verdict line, everything it started stopped again.

usage: run_road.py NAME --bin BINDIR --source SOURCEDIR --work WORKDIR [--deadline S] [--keep]
       run_road.py --list
Prints "road NAME: PASS: ..." or "road NAME: FAIL: ..."; exit 0 on PASS. The work folder keeps
the road's log, the program's output, the files it wrote and a screenshot on failure."""
import argparse
import glob
import importlib.util
import os
import shutil
import signal
import subprocess
import sys
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)


def load_roads():
    import roadlib
    for f in sorted(glob.glob(os.path.join(HERE, 'road_*.py'))):
        spec = importlib.util.spec_from_file_location(os.path.basename(f)[:-3], f)
        mod = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(mod)
    return roadlib


def inside(args):
    """In the road's desktop: run the road, print its verdict."""
    roadlib = load_roads()
    f = roadlib.ROADS.get(args.name)
    if f is None:
        print('road %s: FAIL: script error: no such road' % args.name, flush=True)
        return 2
    r = roadlib.Road(args.bin, args.source, args.work, args.deadline)
    code = 1
    try:
        verdict = 'PASS: ' + (f(r) or 'ok')
        code = 0
    except roadlib.Fail as e:
        verdict = 'FAIL: ' + str(e)
    except roadlib.Deadline as e:
        verdict = 'FAIL: hung: ' + str(e)
    except Exception as e:  # the road's own fault, not the program's
        verdict = 'FAIL: script error: %s: %s' % (type(e).__name__, e)
        r.log(traceback.format_exc())
        code = 2
    if code:
        r.shot('failure')
    if r.notes:
        verdict += ' (' + '; '.join(r.notes) + ')'
    if not args.keep:
        r.stop()
    r.log(verdict)
    print('road %s: %s' % (args.name, verdict), flush=True)
    return code


def outside(args):
    import session as S
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    bin_copy = S.copy_bin(os.path.abspath(args.bin), os.path.join(work, 'bin'))
    s = S.Session(work)
    line = None
    try:
        s.start()
        cmd = [S.PY, os.path.abspath(__file__), args.name, '--inside', '--bin', bin_copy,
               '--source', os.path.abspath(args.source), '--work', work, '--deadline', str(args.deadline)]
        if args.keep:
            cmd.append('--keep')
        child = subprocess.Popen(cmd, env=s.env, stdout=subprocess.PIPE, stderr=open(os.path.join(work, 'road.stderr'), 'w'),
                                 text=True, start_new_session=True)
        try:
            out, _ = child.communicate(timeout=args.deadline + 30)
            for ln in out.splitlines():
                if ln.startswith('road '):
                    line = ln
            if line is None:
                line = 'road %s: FAIL: script error: no verdict (exit %s, see road.stderr)' % (args.name, child.returncode)
        except subprocess.TimeoutExpired:
            line = 'road %s: FAIL: hung: the road was stopped after %d s' % (args.name, args.deadline + 30)
            # the road and the program it started (each its own group)
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            child.wait(10)
        if args.keep:
            print(line, flush=True)
            print('kept: DISPLAY=%s DBUS_SESSION_BUS_ADDRESS=%s; Enter stops it' % (s.display, s.env['DBUS_SESSION_BUS_ADDRESS']))
            sys.stdin.readline()
    except S.SetupFailure as e:
        line = 'road %s: FAIL: setup: %s' % (args.name, e)
    finally:
        stop_programs(bin_copy)
        s.stop()
        # the program's copy is of no use after the road (the files it wrote stay)
        shutil.rmtree(bin_copy, ignore_errors=True)
    print(line, flush=True)
    return 0 if ': PASS' in line else 1


def stop_programs(bin_copy):
    """A program the road left running from its own bin copy (never any other process)."""
    exes = (os.path.join(bin_copy, 'Brelko'), os.path.join(bin_copy, 'Vostel'))
    for p in os.listdir('/proc'):
        if not p.isdigit():
            continue
        try:
            if os.readlink('/proc/%s/exe' % p) in exes:
                os.kill(int(p), signal.SIGKILL)
        except (OSError, ValueError):
            pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('name', nargs='?')
    ap.add_argument('--list', action='store_true')
    ap.add_argument('--inside', action='store_true')
    ap.add_argument('--bin')
    ap.add_argument('--source')
    ap.add_argument('--work')
    ap.add_argument('--deadline', type=int, default=90)
    ap.add_argument('--keep', action='store_true', help='leave the desktop up after the road (exploring)')
    args = ap.parse_args()
    if args.list:
        print('\n'.join(sorted(load_roads().ROADS)))
        return 0
    if not (args.name and args.bin and args.source and args.work):
        ap.error('NAME, --bin, --source and --work are needed')
    return inside(args) if args.inside else outside(args)


if __name__ == '__main__':
    sys.exit(main())
