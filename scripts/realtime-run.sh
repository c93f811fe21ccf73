#!/usr/bin/env bash
# The real-time benchmark: 60 s at 96000 Hz with 32-frame buffers through the simulated
# eight-channel loopback device, in the fastest performance mode, with the streaming threads
# in the host's real-time class where the system allows it.
#
# First the machine alone: how late it wakes two real-time threads every millisecond (the
# baseline; lateness there is the platform's, and the stream cannot do better). Then the
# stream, with one more real-time thread beside it at a lower priority as a witness: it
# notes when the machine itself woke it late, so each long gap of the stream can be put next
# to what the machine did at that moment. At the end, side by side: the baseline's worst
# wake-up, the witness's, the stream's worst interval and its gaps, and the loopback check
# (exit 3 when what came back is wrong, 4 when it is bit-exact outside gaps the device ran
# short in).
#
#   scripts/realtime-run.sh [--trace] [corvanta-host stream options, e.g. --seconds 10]
# --trace records the scheduler's events of the run with `perf sched` (needs perf and the
# right to trace) and lists, for each gap later than twice the baseline's worst wake-up, the
# stretches in it without a scheduler event on each CPU, then the longest gaps' scheduling.
set -euo pipefail
case "${1:-}" in --help | -h) exec "$(dirname "$0")/opening-comment.sh" "$0" ;; esac
cd "$(dirname "$0")/.."
build=build/native
trace=0
if [ "${1:-}" = "--trace" ]; then
  trace=1
  shift
fi
seconds=60
for ((i = 1; i <= $#; ++i)); do
  if [ "${!i}" = "--seconds" ]; then
    next=$((i + 1))
    seconds=${!next}
  fi
done
cmake --preset native >/dev/null
cmake --build --preset native --target corvanta regsvr32 corvanta-host wakeup-latency >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/wakeup-latency" --seconds 10 --threads 2 --period-us 1000 | tee "$work/baseline.txt"
echo
"$build/tools/regsvr32" /s --root "$work/root" "$build/driver/corvanta.dll"
"$build/bench/wakeup-latency" --seconds "$((seconds + 3))" --threads 1 --period-us 1000 --priority 5 \
  --late-us 1000 >"$work/witness.txt" &
witness=$!
stream=(env KX_REALTIME_THREADS=1 "$build/tools/corvanta-host/corvanta-host" --root "$work/root" stream
  --device eight-channel --mode 1 --rate 96000 --buffer 32 --seconds 60 --expect-loopback --json "$@")
status=0
# The time the hypervisor gave to other guests (steal, in 10 ms ticks per processor) is read
# around the stream: a virtual machine's own stalls show there and nowhere else.
grep '^cpu[0-9]' /proc/stat >"$work/stat-before.txt"
if [ "$trace" -eq 1 ]; then
  # On the monotonic clock, as the stream's switch times and the witness's wake-ups.
  perf sched record -k CLOCK_MONOTONIC -o "$work/sched.data" -- "${stream[@]}" >"$work/stream.json" || status=$?
else
  "${stream[@]}" >"$work/stream.json" || status=$?
fi
grep '^cpu[0-9]' /proc/stat >"$work/stat-after.txt"
wait "$witness" || true
python3 - "$work" "$trace" <<'PYTHON'
import json, re, subprocess, sys
work, trace = sys.argv[1], sys.argv[2] == "1"
worst = lambda text: max((float(m) for m in re.findall(r"worst ([0-9.]+) ms late", text)), default=0.0)
baseline = worst(open(f"{work}/baseline.txt").read())
witness_text = open(f"{work}/witness.txt").read()
witness = worst(witness_text)
late = [(int(at), int(us)) for _, at, us in re.findall(r"^late (\d+) (\d+) (\d+)$", witness_text, re.M)]
s = json.load(open(f"{work}/stream.json"))
iv = s["intervals"]
nominal = iv["nominalUs"] / 1000
gaps = iv["longestGaps"]
beyond = [g for g in gaps if g["us"] / 1000 - nominal > 2 * baseline]
print(f"Stream          {s['rate']:.0f} Hz, {s['bufferSize']} frames, {s['inputs']} in, {s['outputs']} out, "
      f"{s['switches']} switches in {s['elapsedSeconds']:.1f} s")
for d in s["devices"]:
    print(f"Device          {d['periods']} transfer periods, {d['underrunBytes']} bytes played short, "
          f"{d['overrunBytes']} captured bytes lost")
steal = lambda name: {f.split()[0]: int(f.split()[8]) for f in open(f"{work}/{name}") if len(f.split()) > 8}
before, after = steal("stat-before.txt"), steal("stat-after.txt")
print("Steal           " + ", ".join(f"{cpu} {(after[cpu] - before.get(cpu, 0)) * 10} ms" for cpu in sorted(after))
      + " taken by the hypervisor during the stream (/proc/stat, in 10 ms steps)")
print()
print("Side by side                        worst")
print(f"  machine alone (10 s, 2 threads)  {baseline:7.3f} ms late wake-up")
print(f"  witness beside the stream        {witness:7.3f} ms late wake-up, {len(late)} wake-ups over 1 ms late")
print(f"  stream                           {iv['maxUs'] / 1000:7.3f} ms interval (nominal {nominal:.3f} ms), "
      f"{iv['late']} intervals over twice nominal")
print(f"  gaps later than twice the baseline's worst wake-up: "
      f"{len(beyond)}{'+' if len(beyond) == len(gaps) and gaps else ''} (of the {len(gaps)} longest the stream "
      f"reports); the longest {min(len(gaps), 10)}:")
for g in gaps[:10]:
    end, length = g["endNs"], g["us"] * 1000
    nearby = [us for at, us in late if end - length - 2e6 <= at <= end + 2e6]
    near = f"witness late {max(nearby) / 1000:.3f} ms then" if nearby else "witness on time"
    print(f"    {g['us'] / 1000:7.3f} ms gap ending at {end / 1e9:.3f} s (monotonic): {near}")
for l in s["loopback"]:
    if not l["found"]:
        what = "the played signal did not come back"
    elif l["mismatches"] == 0:
        what = "bit-exact"
    elif l["cameBack"]:
        what = f"bit-exact outside {l['gaps']} gaps of {l['mismatches']} frames"
    else:
        what = f"{l['mismatches']} differ, the signal did not come back"
    print(f"Loopback        input {l['input']} <- output {l['output']}: {what}")
if trace and gaps:
    out = subprocess.run(["perf", "sched", "timehist", "-i", f"{work}/sched.data", "-w"],
                         capture_output=True, text=True).stdout.splitlines()
    # Each processor's scheduler events in order. The stream's threads and the witness wake
    # every millisecond, so a processor that runs at all has events at least that often: a
    # longer stretch without any ends either in the idle task (the processor had nothing to
    # run, and its timers fired late) or in a task that ran all along.
    events = {}
    for line in out:
        fields = line.split()
        try:
            events.setdefault(int(fields[1].strip("[]")), []).append((float(fields[0]), fields))
        except (ValueError, IndexError):
            continue
    print()
    print("Stretches of over 1.2 ms without a scheduler event, in each gap later than twice the")
    print("baseline's worst wake-up (\"idle\": the processor ran nothing; \"task ran\": the task's")
    print("run time, which in a virtual machine also counts time the host took from it):")
    for g in beyond:
        end, length = g["endNs"] / 1e9, g["us"] / 1e6
        stretches = []
        for cpu, timeline in sorted(events.items()):
            previous = end - length
            for t, fields in timeline:
                if t <= previous or t > end + 0.0003:
                    continue
                if t - previous > 0.0012:
                    task = fields[2].split("/")[0] + ("]" if "/" in fields[2] else "")
                    if "awakened:" in fields:
                        how = "idle" if task in ("swapper", "<idle>") else f"{task} running"
                    else:
                        how = "idle" if task == "<idle>" else f"{task} ran {fields[-1]} ms"
                    stretches.append(f"cpu{cpu} {(t - previous) * 1000:.1f} ms {how}")
                previous = t
        print(f"  {g['us'] / 1000:7.3f} ms gap ending at {end:.3f} s: " + ("; ".join(stretches) or "none"))
    print()
    print("Scheduling around the longest gaps (perf sched timehist):")
    for g in gaps[:3]:
        end, length = g["endNs"] / 1e9, g["us"] / 1e6
        print(f"  -- gap of {g['us'] / 1000:.3f} ms ending at {end:.6f} s")
        for line in out:
            fields = line.split()
            try:
                t = float(fields[0])
            except (ValueError, IndexError):
                continue
            if end - length - 0.001 <= t <= end + 0.0005:
                print("    " + line)
PYTHON
echo "Exit status     $status"
exit $status
