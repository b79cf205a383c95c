// Ratios of our code to its peers, measured in the same run, and the table of them that every
// bench program prints at its end (or appends to the file named by --ratios_out, which the
// program ratio_table then prints as one table; `make bench` does that).
//
// A ratio is peer time / our time: above 1 ours is faster. Two ways to get one:
// - RegisterInTurn: one benchmark runs ours and its peers in turn, iteration by iteration, the
//   order turning each iteration, so that load from other processes hits them alike; each
//   repetition gives best peer time / best own time (or the means, for changing work).
// - CompareRuns: two benchmarks measured apart, compared by a rate counter of the same
//   repetition (for work that cannot run in small turns).
// With --benchmark_repetitions the table gives the median over the repetitions and their range;
// when the display gets aggregates only, the median and the standard deviation.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vmbench {

using TRun = std::function<void()>;

struct TPeer {
  TPeer(std::string name, TRun run, double goal = 0, std::string note = "")
      : Name(std::move(name)), Run(std::move(run)), Goal(goal), Note(std::move(note)) {}
  std::string Name;
  TRun Run;
  double Goal;       // the least ratio aimed at; 0: none
  std::string Note;  // shown beside the ratio, e.g. that the peer runs scalar code only
};

// Seconds one call of Run takes, its stores done.
inline double SecondsOf(const TRun &Run) {
  const auto start = std::chrono::steady_clock::now();
  Run();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The times of one run of RunInTurn that its ratios compare, in seconds.
struct TBestTimes {
  double Ours = 0;
  std::vector<double> Peers;
};

// The counter that holds the ratio to peer i.
inline std::string RatioCounter(size_t Peer) { return "ratio" + std::to_string(Peer + 1); }

// What RunInTurn compares: the best time of each (the same work every iteration), or the
// mean (work that changes from one iteration to the next, such as a moving picture).
enum class TCompare { Best, Mean };

// Runs Ours and every peer once an iteration, starting with a different one each iteration;
// our time is the iteration time (register with UseManualTime). Counters: "us", our time,
// and RatioCounter(i), the time of peer i / our time.
inline TBestTimes RunInTurn(benchmark::State &State, const TRun &Ours,
                            const std::vector<TPeer> &Peers, TCompare By = TCompare::Best) {
  const size_t n = Peers.size() + 1;  // ours is 0
  std::vector<double> best(n, 1e9), total(n, 0);
  size_t first = 0;
  for (auto _ : State) {
    double ours = 0;
    for (size_t k = 0; k < n; ++k) {
      const size_t who = (first + k) % n;
      const double s = SecondsOf(who == 0 ? Ours : Peers[who - 1].Run);
      best[who] = std::min(best[who], s);
      total[who] += s;
      if (who == 0) ours = s;
    }
    first = (first + 1) % n;
    State.SetIterationTime(ours);
  }
  const double iterations = double(std::max<int64_t>(State.iterations(), 1));
  const auto time = [&](size_t who) {
    return By == TCompare::Best ? best[who] : total[who] / iterations;
  };
  TBestTimes t{time(0), {}};
  for (size_t i = 1; i < n; ++i) t.Peers.push_back(time(i));
  State.counters["us"] = t.Ours * 1e6;
  for (size_t i = 0; i < Peers.size(); ++i) State.counters[RatioCounter(i)] = t.Peers[i] / t.Ours;
  return t;
}

// One row of the table: a paired benchmark's ratio to one peer, or two runs compared.
struct TRow {
  std::string Ours, Peer;  // what is compared, as the table shows it
  std::string OursRun;     // run name: the benchmark's name, with "/" and its arguments if any
  size_t PeerIndex = 0;    // paired: the peer's place in its benchmark
  std::string PeerRun;     // compared: the peer's run; empty for a paired row
  std::string Rate;        // compared: the counter that is larger for faster work
  double Goal = 0;
  std::string Note;
};

inline std::vector<TRow> &Rows() {
  static std::vector<TRow> rows;
  return rows;
}

using TBody = std::function<void(benchmark::State &, const std::vector<TPeer> &)>;

// Registers the benchmark Name (give it no arguments: its name is its run name), whose Body
// calls RunInTurn with the peers, setting up and restoring what it needs around it; the
// table shows one row per peer.
inline benchmark::internal::Benchmark *RegisterInTurn(const std::string &Name,
                                                      std::vector<TPeer> Peers, TBody Body) {
  for (size_t i = 0; i < Peers.size(); ++i)
    Rows().push_back({Name, Peers[i].Name, Name, i, "", "", Peers[i].Goal, Peers[i].Note});
  return benchmark::RegisterBenchmark(
             Name.c_str(),
             [Peers = std::move(Peers), Body = std::move(Body)](benchmark::State &State) {
               Body(State, Peers);
             })
      ->UseManualTime();
}

// The same when nothing needs setting up.
inline benchmark::internal::Benchmark *RegisterInTurn(const std::string &Name, TRun Ours,
                                                      std::vector<TPeer> Peers) {
  return RegisterInTurn(Name, std::move(Peers),
                        [Ours = std::move(Ours)](benchmark::State &State,
                                                 const std::vector<TPeer> &Peers) {
                          RunInTurn(State, Ours, Peers);
                        });
}

// A row comparing two benchmarks measured apart, by a counter that is larger for faster work
// ("items_per_second"): ratio = ours / peer within each repetition.
inline void CompareRuns(const std::string &OursRun, const std::string &PeerRun,
                        const std::string &Rate, double Goal = 0, const std::string &Note = "") {
  Rows().push_back({OursRun, PeerRun, OursRun, 0, PeerRun, Rate, Goal, Note});
}

// The counters of every run, by run name: one set per repetition, and the aggregates.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::vector<benchmark::UserCounters>> Repetitions;
  std::map<std::string, std::map<std::string, benchmark::UserCounters>> Aggregates;

  void ReportRuns(const std::vector<Run> &Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run &r : Runs) {
      if (r.error_occurred) continue;
      const std::string name = RunName(r);
      if (r.run_type == Run::RT_Iteration)
        Repetitions[name].push_back(r.counters);
      else
        Aggregates[name][r.aggregate_name] = r.counters;
    }
  }
  // The name without the suffixes that options add (repetitions, minimum time, threads).
  static std::string RunName(const Run &r) {
    return r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
  }
};

// One row as measured: median ratio, its spread, our time per call or item.
struct TMeasured {
  double Ratio = 0, Low = 0, High = 0, OursUs = 0;
  int Repetitions = 0;  // 0: from aggregates, Low..High is then the median +- one deviation
};

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double CounterOf(const benchmark::UserCounters &c, const std::string &Name) {
  const auto it = c.find(Name);
  return it == c.end() ? NAN : it->second.value;
}

// Our time per call (paired) or per item (compared), and the ratio, from one set of counters
// of each side.
inline void RowValues(const TRow &Row, const benchmark::UserCounters &Ours,
                      const benchmark::UserCounters *Peer, double &OursUs, double &Ratio) {
  if (Row.PeerRun.empty()) {
    OursUs = CounterOf(Ours, "us");
    Ratio = CounterOf(Ours, RatioCounter(Row.PeerIndex));
  } else {
    const double ours = CounterOf(Ours, Row.Rate), peer = Peer ? CounterOf(*Peer, Row.Rate) : NAN;
    OursUs = 1e6 / ours;
    Ratio = ours / peer;
  }
}

inline bool Measure(const TRatioReporter &R, const TRow &Row, TMeasured &M) {
  const auto ours = R.Repetitions.find(Row.OursRun);
  const auto peer = R.Repetitions.find(Row.PeerRun.empty() ? Row.OursRun : Row.PeerRun);
  if (ours != R.Repetitions.end() && peer != R.Repetitions.end()) {
    std::vector<double> ratios, times;
    for (size_t i = 0; i < ours->second.size() && i < peer->second.size(); ++i) {
      double us, ratio;
      RowValues(Row, ours->second[i], &peer->second[i], us, ratio);
      if (std::isfinite(ratio)) ratios.push_back(ratio), times.push_back(us);
    }
    if (ratios.empty()) return false;
    M = {Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
         *std::max_element(ratios.begin(), ratios.end()), Median(times), int(ratios.size())};
    return true;
  }
  // Aggregates only: the median (or mean) of each side, spread by the ratio's deviation.
  const auto aggOurs = R.Aggregates.find(Row.OursRun);
  const auto aggPeer = R.Aggregates.find(Row.PeerRun.empty() ? Row.OursRun : Row.PeerRun);
  if (aggOurs == R.Aggregates.end() || aggPeer == R.Aggregates.end()) return false;
  const auto central = [](const std::map<std::string, benchmark::UserCounters> &a) {
    const auto m = a.find("median");
    return m != a.end() ? &m->second : a.count("mean") ? &a.at("mean") : nullptr;
  };
  const benchmark::UserCounters *o = central(aggOurs->second), *p = central(aggPeer->second);
  if (!o || !p) return false;
  RowValues(Row, *o, p, M.OursUs, M.Ratio);
  if (!std::isfinite(M.Ratio)) return false;
  // A compared row's deviation from those of its two rates, relative, as for a quotient.
  const auto deviationOf = [](const std::map<std::string, benchmark::UserCounters> &a,
                              const std::string &Counter) {
    return a.count("stddev") ? CounterOf(a.at("stddev"), Counter) : NAN;
  };
  double deviation;
  if (Row.PeerRun.empty()) {
    deviation = deviationOf(aggOurs->second, RatioCounter(Row.PeerIndex));
  } else {
    const double ours = deviationOf(aggOurs->second, Row.Rate) / CounterOf(*o, Row.Rate);
    const double peer = deviationOf(aggPeer->second, Row.Rate) / CounterOf(*p, Row.Rate);
    deviation = M.Ratio * std::sqrt(ours * ours + peer * peer);
  }
  M.Low = M.Ratio - (std::isfinite(deviation) ? deviation : 0);
  M.High = M.Ratio + (std::isfinite(deviation) ? deviation : 0);
  M.Repetitions = 0;
  return true;
}

// ---- The table: one tab-separated line per row, the form both printing and the file use ----

inline std::string FormatLine(const std::string &Program, const TRow &Row, const TMeasured &M) {
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "%.1f\t%.1f\t%.2f\t%.2f\t%.2f\t%d\t%.2f", M.OursUs,
                M.OursUs * M.Ratio, M.Ratio, M.Low, M.High, M.Repetitions, Row.Goal);
  return Program + "\t" + Row.Ours + "\t" + Row.Peer + "\t" + numbers + "\t" + Row.Note;
}

inline std::vector<std::string> SplitTabs(const std::string &Line) {
  std::vector<std::string> fields(1);
  for (char c : Line) {
    if (c == '\t')
      fields.emplace_back();
    else
      fields.back().push_back(c);
  }
  return fields;
}

// Prints lines of FormatLine as one table, grouped by program in the order they come.
inline void PrintTable(const std::vector<std::string> &Lines, FILE *Out = stdout) {
  constexpr size_t FieldCount = 11;
  std::vector<std::vector<std::string>> rows;
  for (const std::string &line : Lines)
    if (auto f = SplitTabs(line); f.size() == FieldCount) rows.push_back(std::move(f));
  size_t oursWidth = 9, peerWidth = 4;
  for (const auto &f : rows) {
    oursWidth = std::max(oursWidth, f[1].size());
    peerWidth = std::max(peerWidth, f[2].size());
  }
  std::fprintf(Out,
               "\nRatios to the peers (peer time / our time, above 1: ours is faster), median over "
               "the repetitions (n; 0: from aggregates, spread +- one deviation)\n");
  std::fprintf(Out, "%-*s  %-*s %9s %9s %6s %13s %3s %6s     %s\n", int(oursWidth), "benchmark",
               int(peerWidth), "peer", "ours us", "peer us", "ratio", "spread", "n", "goal",
               "note");
  std::string program;
  for (const auto &f : rows) {
    if (f[0] != program) std::fprintf(Out, "%s:\n", (program = f[0]).c_str());
    const double ratio = std::atof(f[5].c_str()), goal = std::atof(f[9].c_str());
    const std::string spread = f[6] + "-" + f[7];
    const std::string verdict = goal <= 0 ? "" : ratio >= goal ? "ok" : "BELOW";
    std::fprintf(Out, "%-*s  %-*s %9s %9s %6s %13s %3s %6s %-5s %s\n", int(oursWidth),
                 f[1].c_str(), int(peerWidth), f[2].c_str(), f[3].c_str(), f[4].c_str(),
                 f[5].c_str(), spread.c_str(), f[8].c_str(),
                 goal > 0 ? (">=" + f[9]).c_str() : "-", verdict.c_str(),
                 f[10].c_str());
  }
}

// The main of a bench program: runs the benchmarks with the ratio reporter, then prints the
// table, or appends its lines to the file of --ratios_out=FILE (that option is taken out of
// the arguments; the others go to the benchmark library).
inline int RunAndReport(int argc, char **argv) {
  std::string out;
  std::vector<char *> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], "--ratios_out=", 13) == 0)
      out = argv[i] + 13;
    else
      args.push_back(argv[i]);
  }
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const char *slash = std::strrchr(argv[0], '/');
  const std::string program = slash ? slash + 1 : argv[0];
  std::vector<std::string> lines;
  for (const TRow &row : Rows()) {
    TMeasured m;
    if (Measure(reporter, row, m)) lines.push_back(FormatLine(program, row, m));
  }
  if (out.empty()) {
    PrintTable(lines);
    return 0;
  }
  FILE *file = std::fopen(out.c_str(), "a");
  if (!file) {
    std::fprintf(stderr, "cannot append to %s\n", out.c_str());
    return 1;
  }
  for (const std::string &line : lines) std::fprintf(file, "%s\n", line.c_str());
  std::fclose(file);
  return 0;
}

// Whether a long (60 s) run is asked for: by VIDMORA_BENCH_LIVE or a --benchmark_filter, so
// that a plain run stays short.
inline bool LongRunAsked(int argc, char **argv) {
  if (std::getenv("VIDMORA_BENCH_LIVE")) return true;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_filter", 18) == 0) return true;
  return false;
}

}  // namespace vmbench
