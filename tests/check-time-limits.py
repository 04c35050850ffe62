#!/usr/bin/env python3
"""Every CTest test of a build tree has a time limit, a TIMEOUT above 0
(cmake/test-timeouts.cmake): names each test that has none, and counts those that have.

    check-time-limits.py CTEST BUILD
"""
import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1:]
    listed = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], capture_output=True, text=True,
                            check=True).stdout
    tests = json.loads(listed)["tests"]
    unlimited = [test["name"] for test in tests
                 if not any(p["name"] == "TIMEOUT" and p["value"] > 0 for p in test.get("properties", []))]
    for name in unlimited:
        print(f"FAIL: {name} has no time limit: its folder's CMakeLists.txt does not call tembrel_limit_test_times()")
    if not tests:
        print(f"FAIL: ctest lists no test in {build}")
        return 1
    print(f"{len(tests) - len(unlimited)} of {len(tests)} tests have a time limit")
    return 1 if unlimited else 0


if __name__ == "__main__":
    sys.exit(main())
