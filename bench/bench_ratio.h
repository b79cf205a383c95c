// Ratios of our code to its peers, measured in the same run, and the table of them that every
// bench program prints at its end (or appends to the file named by --ratios_out, which the
// program ratio_table then prints as one table; `make bench` does that).
//
// A ratio is peer time / our time: above 1 ours is faster. RegisterInTurn registers one
// benchmark that runs ours and its peers in turn, iteration by iteration (a chunk of work
// each), the order turning each iteration, so that load from other processes hits them
// alike; each repetition gives best peer time / best own time (or the means, for changing
// work). With --benchmark_repetitions the table gives the median over the repetitions and
// their range; when the display gets aggregates only, the median and the standard deviation.
//
// Every row a program registers is expected in the table: a program first writes the rows
// it will measure (all of them, or those its --benchmark_filter selects), and a row that then
// gives no ratio (its benchmark failed or was skipped, or the program died) is shown as
// missing, and the table ends with an error naming it. A program that writes nothing at all
// (it failed before its rows, e.g. without its folder) is named the same way when ratio_table
// is told the programs that ran (`make bench` does that).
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
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vmbench {

using TRun = std::function<void()>;

struct TPeer {
  TPeer(std::string name, TRun run, double goal = 0, std::string note = "", TRun after = {})
      : Name(std::move(name)),
        Run(std::move(run)),
        Goal(goal),
        Note(std::move(note)),
        After(std::move(after)) {}
  std::string Name;
  TRun Run;
  double Goal;       // the least ratio aimed at; 0: none
  std::string Note;  // shown beside the ratio, e.g. that the peer runs scalar code only
  TRun After;        // untimed, after each call of Run (to give back what it took); may be empty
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
// after each call its After (OursAfter for ours) runs untimed. Our time is the iteration time
// (register with UseManualTime). Counters: "us", our time, and RatioCounter(i), the time of
// peer i / our time.
inline TBestTimes RunInTurn(benchmark::State &State, const TRun &Ours,
                            const std::vector<TPeer> &Peers, TCompare By = TCompare::Best,
                            const TRun &OursAfter = {}) {
  const size_t n = Peers.size() + 1;  // ours is 0
  std::vector<double> best(n, 1e9), total(n, 0);
  size_t first = 0;
  for (auto _ : State) {
    double ours = 0;
    for (size_t k = 0; k < n; ++k) {
      const size_t who = (first + k) % n;
      const double s = SecondsOf(who == 0 ? Ours : Peers[who - 1].Run);
      const TRun &after = who == 0 ? OursAfter : Peers[who - 1].After;
      if (after) after();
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

// One row of the table: a benchmark's ratio to one of its peers.
struct TRow {
  std::string Ours, Peer;  // what is compared, as the table shows it
  std::string OursRun;     // run name: the benchmark's name, with "/" and its arguments if any
  size_t PeerIndex = 0;    // the peer's place in its benchmark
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
    Rows().push_back({Name, Peers[i].Name, Name, i, Peers[i].Goal, Peers[i].Note});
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

// One row as measured: median ratio, its spread, our time per call.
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

inline bool Measure(const TRatioReporter &R, const TRow &Row, TMeasured &M) {
  const std::string ratioCounter = RatioCounter(Row.PeerIndex);
  if (const auto reps = R.Repetitions.find(Row.OursRun); reps != R.Repetitions.end()) {
    std::vector<double> ratios, times;
    for (const benchmark::UserCounters &c : reps->second) {
      const double ratio = CounterOf(c, ratioCounter);
      if (std::isfinite(ratio)) ratios.push_back(ratio), times.push_back(CounterOf(c, "us"));
    }
    if (ratios.empty()) return false;
    M = {Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
         *std::max_element(ratios.begin(), ratios.end()), Median(times), int(ratios.size())};
    return true;
  }
  // Aggregates only: the median (or mean), spread by the ratio's deviation.
  const auto agg = R.Aggregates.find(Row.OursRun);
  if (agg == R.Aggregates.end()) return false;
  const auto &a = agg->second;
  const benchmark::UserCounters *central =
      a.count("median") ? &a.at("median") : a.count("mean") ? &a.at("mean") : nullptr;
  if (!central) return false;
  M.OursUs = CounterOf(*central, "us");
  M.Ratio = CounterOf(*central, ratioCounter);
  if (!std::isfinite(M.Ratio)) return false;
  const double deviation = a.count("stddev") ? CounterOf(a.at("stddev"), ratioCounter) : NAN;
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

// The line that says a program will measure Row.
constexpr const char *ExpectTag = "expect";
inline std::string ExpectLine(const std::string &Program, const TRow &Row) {
  return std::string(ExpectTag) + "\t" + Program + "\t" + Row.Ours + "\t" + Row.Peer;
}

// Prints the lines of FormatLine as one table, grouped by program in the order they come; a
// row that an ExpectLine names and no FormatLine gives is shown as missing at the end of its
// program, and so is each of Programs (the programs that ran) that gave no line at all.
// Returns what is missing, as "program: benchmark / peer" for a row and "program: no rows" for
// a program.
inline std::vector<std::string> PrintTable(const std::vector<std::string> &Lines,
                                           const std::vector<std::string> &Programs = {},
                                           FILE *Out = stdout) {
  constexpr size_t FieldCount = 11;
  std::vector<std::string> programs;
  std::map<std::string, std::vector<std::vector<std::string>>> rows;  // by program
  std::set<std::vector<std::string>> measured, expected;             // program, ours, peer
  std::vector<std::vector<std::string>> expectations;
  const auto program = [&](const std::string &name) {
    if (!rows.count(name)) programs.push_back(name), rows[name];
  };
  for (const std::string &line : Lines) {
    std::vector<std::string> f = SplitTabs(line);
    if (f.size() == FieldCount) {
      program(f[0]);
      measured.insert({f[0], f[1], f[2]});
      rows[f[0]].push_back(std::move(f));
    } else if (f.size() == 4 && f[0] == ExpectTag) {
      program(f[1]);
      if (expected.insert({f[1], f[2], f[3]}).second) expectations.push_back({f[1], f[2], f[3]});
    }
  }
  std::vector<std::string> silent;  // programs that ran and gave no line
  for (const std::string &name : Programs) {
    if (rows.count(name)) continue;
    program(name);
    silent.push_back(name);
    rows[name].push_back({name, "-", "-", "-", "-", "MISSING", "", "", "0", "0", "no rows"});
  }
  std::vector<std::string> missing;
  for (const auto &e : expectations) {
    if (measured.count(e)) continue;
    missing.push_back(e[0] + ": " + e[1] + " / " + e[2]);
    rows[e[0]].push_back({e[0], e[1], e[2], "-", "-", "MISSING", "", "", "0", "0", "no ratio"});
  }
  size_t oursWidth = 9, peerWidth = 4;
  for (const auto &[name, list] : rows)
    for (const auto &f : list) {
      oursWidth = std::max(oursWidth, f[1].size());
      peerWidth = std::max(peerWidth, f[2].size());
    }
  std::fprintf(Out,
               "\nRatios to the peers (peer time / our time, above 1: ours is faster), median over "
               "the repetitions (n; 0: from aggregates, spread +- one deviation)\n");
  std::fprintf(Out, "%-*s  %-*s %9s %9s %7s %13s %3s %6s     %s\n", int(oursWidth), "benchmark",
               int(peerWidth), "peer", "ours us", "peer us", "ratio", "spread", "n", "goal",
               "note");
  for (const std::string &name : programs) {
    std::fprintf(Out, "%s:\n", name.c_str());
    for (const auto &f : rows[name]) {
      const double ratio = std::atof(f[5].c_str()), goal = std::atof(f[9].c_str());
      const std::string spread = f[6].empty() ? "" : f[6] + "-" + f[7];
      const std::string verdict = goal <= 0 ? "" : ratio >= goal ? "ok" : "BELOW";
      std::fprintf(Out, "%-*s  %-*s %9s %9s %7s %13s %3s %6s %-5s %s\n", int(oursWidth),
                   f[1].c_str(), int(peerWidth), f[2].c_str(), f[3].c_str(), f[4].c_str(),
                   f[5].c_str(), spread.c_str(), f[8].c_str(),
                   goal > 0 ? (">=" + f[9]).c_str() : "-", verdict.c_str(), f[10].c_str());
    }
  }
  if (!missing.empty()) {
    std::fprintf(Out, "\n%zu expected rows gave no ratio:\n", missing.size());
    for (const std::string &m : missing) std::fprintf(Out, "  %s\n", m.c_str());
  }
  if (!silent.empty()) {
    std::fprintf(Out, "\nprograms that gave no rows:\n");
    for (const std::string &name : silent) std::fprintf(Out, "  %s\n", name.c_str());
  }
  for (const std::string &name : silent) missing.push_back(name + ": no rows");
  return missing;
}

// Whether the benchmark library runs the benchmark Name under Filter: a regular expression
// searched for in the name, negated by a leading "-"; empty or "all" runs every benchmark.
inline bool FilterRuns(const std::string &Filter, const std::string &Name) {
  if (Filter.empty() || Filter == "all") return true;
  const bool negated = Filter[0] == '-';
  try {
    return std::regex_search(Name, std::regex(negated ? Filter.substr(1) : Filter)) != negated;
  } catch (const std::regex_error &) {
    return false;  // the benchmark library refuses it too
  }
}

// The main of a bench program: runs the benchmarks with the ratio reporter, then prints the
// table, or appends its lines to the file of --ratios_out=FILE (that option is taken out of
// the arguments; the others go to the benchmark library). The rows to be measured go into the
// file before the benchmarks run, so that the table names them even when the program dies.
// The result is 1 when a row it measures gives no ratio.
inline int RunAndReport(int argc, char **argv) {
  std::string out, filter;
  std::vector<char *> args;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], "--ratios_out=", 13) == 0) {
      out = argv[i] + 13;
      continue;
    }
    if (i > 0 && std::strncmp(argv[i], "--benchmark_filter=", 19) == 0) filter = argv[i] + 19;
    args.push_back(argv[i]);
  }
  const char *slash = std::strrchr(argv[0], '/');
  const std::string program = slash ? slash + 1 : argv[0];
  std::vector<const TRow *> expected;
  for (const TRow &row : Rows())
    if (FilterRuns(filter, row.OursRun)) expected.push_back(&row);
  std::vector<std::string> lines;
  for (const TRow *row : expected) lines.push_back(ExpectLine(program, *row));
  const auto append = [&](const std::vector<std::string> &What) {
    FILE *file = std::fopen(out.c_str(), "a");
    if (!file) return false;
    for (const std::string &line : What) std::fprintf(file, "%s\n", line.c_str());
    return std::fclose(file) == 0;
  };
  if (!out.empty() && !append(lines)) {
    std::fprintf(stderr, "cannot append to %s\n", out.c_str());
    return 1;
  }
  int count = int(args.size());
  benchmark::Initialize(&count, args.data());
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::vector<std::string> measured;
  for (const TRow *row : expected) {
    TMeasured m;
    if (Measure(reporter, *row, m)) measured.push_back(FormatLine(program, *row, m));
  }
  const bool whole = measured.size() == expected.size();
  if (out.empty()) {
    lines.insert(lines.end(), measured.begin(), measured.end());
    PrintTable(lines);
    return whole ? 0 : 1;
  }
  if (!append(measured)) {
    std::fprintf(stderr, "cannot append to %s\n", out.c_str());
    return 1;
  }
  return whole ? 0 : 1;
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
