# For tools/glitch_count.sh: what else came within 100 ms of each of the trainer's gaps in the
# sound. Input, one event a line in time order (seconds on one clock): "T gap" (the trainer's
# stream ran dry), "T reference" (the server's reference stream did), "T late MS" (the stall
# watcher woke MS ms late, T when it was due), "T steal cpuN TICKS..." (time stolen from those
# processors in the 100 ms before T). Only the gaps from `from` to `to` count. Prints each gap,
# seconds from `from`, with what came beside it; how many came with the reference stream's gap or
# the watcher late beside them (the server or the whole host was late for others too, not the
# trainer alone), and how many with stolen ticks; and, to weigh those, how many moments a second
# apart from `from` to `to` had the same beside them.
$2 == "gap" { if ($1 >= from && $1 <= to) gap[++n] = $1; next }
$2 == "reference" { ref[++nr] = $1; next }
$2 == "late" { late_at[++nl] = $1; late_ms[nl] = $3; next }
$2 == "steal" { steal_at[++ns] = $1; steal[ns] = substr($0, index($0, "steal") + 6) }

# What of one kind ("late": the reference stream and the watcher; "steal") came within 100 ms
# of time g, "" for nothing.
function beside(g, kind,    j, what) {
  what = ""
  if (kind == "late") {
    for (j = 1; j <= nr; j++)
      if (ref[j] > g - 0.1 && ref[j] < g + 0.1)
        what = what sprintf(", the reference stream %+.0f ms", (ref[j] - g) * 1e3)
    for (j = 1; j <= nl; j++)  # a stall that overlaps the 100 ms either side
      if (late_at[j] + late_ms[j] / 1e3 > g - 0.1 && late_at[j] < g + 0.1)
        what = what sprintf(", the watcher %.1f ms late at %+.0f ms", late_ms[j], (late_at[j] - g) * 1e3)
  } else {
    for (j = 1; j <= ns; j++)  # a sample whose 100 ms overlap them
      if (steal_at[j] > g - 0.1 && steal_at[j] < g + 0.2)
        what = what sprintf(", stolen ticks (%s) by %+.0f ms", steal[j], (steal_at[j] - g) * 1e3)
  }
  return what
}

END {
  late = 0; stolen = 0
  for (i = 1; i <= n; i++) {
    a = beside(gap[i], "late"); b = beside(gap[i], "steal")
    if (a != "") late++
    if (b != "") stolen++
    printf "gap at %.0f s%s\n", gap[i] - from, (a b == "" ? ": nothing else within 100 ms" : a b)
  }
  printf "%d of %d gaps came with the reference stream's or the watcher late beside them, %d with stolen ticks\n", late, n, stolen
  moments = 0; late = 0; stolen = 0
  for (t = from + 0.5; t < to; t += 1) {
    moments++
    if (beside(t, "late") != "") late++
    if (beside(t, "steal") != "") stolen++
  }
  if (moments > 0) printf "(of %d moments a second apart, %d had the reference stream's or the watcher late beside them, %d stolen ticks)\n", moments, late, stolen
}
