#!/usr/bin/env python3
"""Runs a command that must fail: passes when it exits non-zero, prints every --message
and none of the --absent texts.

  expect_failure.py --message TEXT [--absent TEXT] -- command args...
"""
import argparse
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--message', action='append', default=[])
    parser.add_argument('--absent', action='append', default=[])
    parser.add_argument('command', nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ['--'] else args.command
    run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    print(run.stdout)
    problems = []
    if run.returncode == 0:
        problems.append('the command succeeded')
    problems += ['missing message: %s' % m for m in args.message if m not in run.stdout]
    problems += ['unexpected text: %s' % a for a in args.absent if a in run.stdout]
    for p in problems:
        print('expect_failure: ' + p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
