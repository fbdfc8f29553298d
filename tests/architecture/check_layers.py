#!/usr/bin/env python3
"""Checks the link graph of the build: no cycle among the game's, the engine's, the
bridge's and the host's libraries, and no engine library linking anything above it.

    check_layers.py --source DIR --scratch DIR   configure DIR into a scratch tree and check
    check_layers.py --dot FILE                   check a graph cmake --graphviz wrote

Exits 1 with every fault found, 0 when the graph keeps the layers."""
import argparse
import re
import subprocess
import sys
from pathlib import Path

NODE = re.compile(r'^\s*"(node\d+)" \[ label = "([^"]+)"')
EDGE = re.compile(r'^\s*"(node\d+)" -> "(node\d+)"')


def ours(name):
    return name.startswith(("game_", "engine_", "quill_")) or name in ("bridge", "quillreels")


def layer(name):
    if name.startswith("engine_"):
        return "engine"
    if name == "bridge":
        return "bridge"
    if name.startswith("game_"):
        return "game"
    return "host"


def read_graph(dot_text):
    labels, edges = {}, {}
    for line in dot_text.splitlines():
        if m := NODE.match(line):
            labels[m.group(1)] = m.group(2)
        elif m := EDGE.match(line):
            edges.setdefault(m.group(1), set()).add(m.group(2))
    graph = {}
    for src, dsts in edges.items():
        a = labels.get(src, src)
        if not ours(a):
            continue
        graph.setdefault(a, set()).update(labels[d] for d in dsts if ours(labels.get(d, "")))
    return graph


def find_cycle(graph):
    """A list of targets that link round to the first one, or None."""
    state, stack = {}, []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state and (found := visit(nxt)):
                return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state and (found := visit(node)):
            return found
    return None


def faults(graph):
    found = []
    if cycle := find_cycle(graph):
        found.append("libraries link round in a cycle: " + " -> ".join(cycle)
                     + " (cut it with an interface owned by the lower library)")
    for name, deps in sorted(graph.items()):
        if layer(name) == "engine":
            for dep in sorted(deps):
                if layer(dep) != "engine":
                    found.append(f"engine library {name} links {dep}, a {layer(dep)} library above it")
    return found


def configure(source, scratch):
    scratch.mkdir(parents=True, exist_ok=True)
    dot = scratch / "libraries.dot"
    subprocess.run(["cmake", "-S", str(source), "-B", str(scratch), "-G", "Ninja",
                    "-DQUILL_BUILD_TESTS=OFF", "-DQUILL_BUILD_BENCHMARKS=OFF",
                    f"--graphviz={dot}"], check=True, stdout=subprocess.DEVNULL)
    return dot.read_text()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=Path)
    parser.add_argument("--scratch", type=Path)
    parser.add_argument("--dot", type=Path)
    args = parser.parse_args()
    if args.dot:
        text = args.dot.read_text()
    elif args.source and args.scratch:
        text = configure(args.source, args.scratch)
    else:
        parser.error("give --dot, or --source with --scratch")
    graph = read_graph(text)
    if not any(layer(n) == "game" for n in graph):
        print("check_layers: the graph names no game library; is this the right build?")
        return 1
    problems = faults(graph)
    for problem in problems:
        print("check_layers:", problem)
    if not problems:
        print(f"check_layers: {len(graph)} libraries, no cycle, the engine links only itself")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
