#!/usr/bin/python3
"""The dense numpy solution of a levelling network, timed.

Reads the network file of the tests' numpy reference, forms the normal
equations as it does and prints the seconds numpy takes to solve them
("SOLVE <s>") and to invert them for the accuracy ("INVERT <s>").
"""
import os
import sys
import time
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests", "network",
                                "levelling"))
from levelling_reference import Network  # noqa: E402

N, u, rows = Network(sys.argv[1]).normal_equations()
t = time.perf_counter()
np.linalg.solve(N, -u)
print("SOLVE %.6f" % (time.perf_counter() - t))
t = time.perf_counter()
np.linalg.inv(N)
print("INVERT %.6f" % (time.perf_counter() - t))
